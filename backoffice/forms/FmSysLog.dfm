inherited SysLogForm: TSysLogForm
  Caption = '系统日志管理'
  ClientHeight = 520
  ClientWidth = 780
  OnShow = FormShow
  OnClose = FormClose
  object PubSystemLog: TADOQuery
    CursorType = ctStatic
    SQL.Strings = (
      'select * from PubSystemLog')
    Left = 24
    Top = 440
  end
  object dsPubSystemLog: TDataSource
    DataSet = PubSystemLog
    Left = 56
    Top = 440
  end
  inherited suBaseForm: TsuiForm
    Width = 780
    Height = 520
    Caption = '系统日志管理'
    object plTop: TPanel
      Left = 8
      Top = 32
      Width = 764
      Height = 40
      BevelOuter = bvNone
      Color = clWhite
      TabOrder = 0
      object lbFrom: TLabel
        Left = 8
        Top = 14
        Width = 84
        Height = 12
        Caption = '事件发生时间从'
        Transparent = True
      end
      object dtBeginDateTime: TDateTimePicker
        Left = 102
        Top = 10
        Width = 110
        Height = 20
        Format = 'yyyy-MM-dd'
        TabOrder = 0
      end
      object lbTo: TLabel
        Left = 220
        Top = 14
        Width = 12
        Height = 12
        Caption = '到'
        Transparent = True
      end
      object dtEndDateTime: TDateTimePicker
        Left = 238
        Top = 10
        Width = 110
        Height = 20
        Format = 'yyyy-MM-dd'
        TabOrder = 1
      end
      object BitBtn1: TsuiButton
        Left = 470
        Top = 6
        Width = 88
        Height = 27
        Caption = '查询(&F)'
        TabOrder = 2
        UIStyle = WinXP
        OnClick = BitBtn1Click
      end
      object BitBtn2: TsuiButton
        Left = 566
        Top = 6
        Width = 88
        Height = 27
        Action = atDelete
        TabOrder = 3
        UIStyle = WinXP
      end
      object btClose: TsuiButton
        Left = 662
        Top = 6
        Width = 88
        Height = 27
        Action = atClose
        TabOrder = 4
        UIStyle = WinXP
      end
    end
    object wwDBGrid1: TwwDBGrid
      Left = 8
      Top = 76
      Width = 764
      Height = 434
      Selected.Strings = (
        'LogIndex'#9'8'#9'索引'#9'F'
        'FrontID'#9'4'#9'机号'#9'F'
        'ComputerName'#9'16'#9'计算机名称'#9'F'
        'EMPID'#9'10'#9'员工编号'#9'F'
        'EMPName'#9'10'#9'员工名称'#9'F'
        'EvenTime'#9'20'#9'事件发生时间'#9'F'
        'Remarks'#9'100'#9'事件描述'#9'F')
      TitleColor = 14072485
      Color = 16515071
      DataSource = dsPubSystemLog
      FixedCols = 1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
      ReadOnly = True
      TabOrder = 1
      object wwDBGrid1IButton: TwwIButton
        Left = 0
        Top = 0
        Width = 13
        Height = 22
        AllowAllUp = True
        OnClick = wwDBGrid1IButtonClick
      end
    end
  end
  object alLog: TActionList
    Left = 336
    Top = 120
    object atDelete: TAction
      Caption = '删除'
      ShortCut = 46
      OnExecute = atDeleteExecute
    end
  end
  object InfoSearch: TwwLocateDialog
    Caption = '查询系统日志'
    DataSource = dsPubSystemLog
    SearchField = 'LogIndex'
    MatchType = mtExactMatch
    CaseSensitive = True
    FieldSelection = fsVisibleFields
    ShowMessages = False
    OnInitDialog = InfoSearchInitDialog
    Left = 376
    Top = 120
  end
end
