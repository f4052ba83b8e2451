inherited DeveSetForm: TDeveSetForm
  Caption = '系统设备设置'
  ClientHeight = 468
  ClientWidth = 600
  object asFloorInfo: TADOQuery
    SQL.Strings = (
      'select * from FloorInfo')
    Left = 24
    Top = 420
  end
  object dsFloorInfo: TDataSource
    DataSet = asFloorInfo
    Left = 56
    Top = 420
  end
  object atSlaveStation: TADOTable
    TableName = 'SlaveStation'
    Left = 88
    Top = 420
  end
  object ilCtrls: TImageList
    Left = 120
    Top = 420
  end
  inherited suBaseForm: TsuiForm
    Width = 600
    Height = 468
    Caption = '系统设备设置'
    object pgDevices: TsuiPageControl
      Left = 8
      Top = 32
      Width = 584
      Height = 390
      UIStyle = WinXP
      TabOrder = 2
      object tsCtrls: TsuiTabSheet
        Caption = '点菜机设置'
        object lvCtrls: TListView
          Left = 8
          Top = 8
          Width = 560
          Height = 300
          Checkboxes = True
          SmallImages = ilCtrls
          ViewStyle = vsList
          TabOrder = 0
          OnChange = lvCtrlsChange
        end
        object btSelectAll: TsuiButton
          Left = 8
          Top = 320
          Width = 80
          Height = 27
          Caption = '全选'
          TabOrder = 1
          UIStyle = WinXP
          OnClick = btSelectAllClick
        end
        object btClearAll: TsuiButton
          Left = 96
          Top = 320
          Width = 80
          Height = 27
          Caption = '全清'
          TabOrder = 2
          UIStyle = WinXP
          OnClick = btClearAllClick
        end
        object btSave: TsuiButton
          Left = 488
          Top = 320
          Width = 80
          Height = 27
          Caption = '保存设置'
          TabOrder = 3
          UIStyle = WinXP
          OnClick = btSaveClick
        end
      end
      object tsFloors: TsuiTabSheet
        Caption = 'RF433楼层(区域)设置'
        object dcgFloors: TDBCtrlGrid
          Left = 8
          Top = 8
          Width = 560
          Height = 344
          DataSource = dsFloorInfo
          RowCount = 4
          TabOrder = 0
          object Label1: TLabel
            Left = 12
            Top = 10
            Width = 60
            Height = 12
            Caption = '区域编号'
          end
          object etFloorID: TDBEdit
            Left = 72
            Top = 6
            Width = 80
            Height = 20
            DataField = 'floorID'
            TabOrder = 0
          end
          object Label2: TLabel
            Left = 176
            Top = 10
            Width = 60
            Height = 12
            Caption = '区域名称'
          end
          object etFloorName: TDBEdit
            Left = 236
            Top = 6
            Width = 200
            Height = 20
            DataField = 'floorName'
            TabOrder = 1
          end
          object cbChannel1: TDBCheckBox
            Left = 12
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道1'
            DataField = 'ChannelID0'
            TabOrder = 2
          end
          object cbChannel2: TDBCheckBox
            Left = 78
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道2'
            DataField = 'ChannelID1'
            TabOrder = 3
          end
          object cbChannel3: TDBCheckBox
            Left = 144
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道3'
            DataField = 'ChannelID2'
            TabOrder = 4
          end
          object cbChannel4: TDBCheckBox
            Left = 210
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道4'
            DataField = 'ChannelID3'
            TabOrder = 5
          end
          object cbChannel5: TDBCheckBox
            Left = 276
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道5'
            DataField = 'ChannelID4'
            TabOrder = 6
          end
          object cbChannel6: TDBCheckBox
            Left = 342
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道6'
            DataField = 'ChannelID5'
            TabOrder = 7
          end
          object cbChannel7: TDBCheckBox
            Left = 408
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道7'
            DataField = 'ChannelID6'
            TabOrder = 8
          end
          object cbChannel8: TDBCheckBox
            Left = 474
            Top = 34
            Width = 62
            Height = 17
            Caption = '信道8'
            DataField = 'ChannelID7'
            TabOrder = 9
          end
          object cbChannel9: TDBCheckBox
            Left = 12
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道9'
            DataField = 'ChannelID8'
            TabOrder = 10
          end
          object cbChannel10: TDBCheckBox
            Left = 78
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道10'
            DataField = 'ChannelID9'
            TabOrder = 11
          end
          object cbChannel11: TDBCheckBox
            Left = 144
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道11'
            DataField = 'ChannelID10'
            TabOrder = 12
          end
          object cbChannel12: TDBCheckBox
            Left = 210
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道12'
            DataField = 'ChannelID11'
            TabOrder = 13
          end
          object cbChannel13: TDBCheckBox
            Left = 276
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道13'
            DataField = 'ChannelID12'
            TabOrder = 14
          end
          object cbChannel14: TDBCheckBox
            Left = 342
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道14'
            DataField = 'ChannelID13'
            TabOrder = 15
          end
          object cbChannel15: TDBCheckBox
            Left = 408
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道15'
            DataField = 'ChannelID14'
            TabOrder = 16
          end
          object cbChannel16: TDBCheckBox
            Left = 474
            Top = 56
            Width = 62
            Height = 17
            Caption = '信道16'
            DataField = 'ChannelID15'
            TabOrder = 17
          end
        end
      end
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
