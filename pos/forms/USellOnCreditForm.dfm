inherited SellOnCreditForm: TSellOnCreditForm
  Caption = '查询挂账订单'
  ClientHeight = 600
  ClientWidth = 900
  inherited suBaseForm: TsuiForm
    Width = 900
    Height = 600
    Caption = '查询挂账订单'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object Label1: TLabel
      Left = 12
      Top = 42
      Width = 48
      Height = 12
      Caption = '账单号：'
    end
    object etOrderID: TsuiEdit
      Left = 62
      Top = 38
      Width = 120
      Height = 20
      TabOrder = 0
      UIStyle = WinXP
    end
    object Label2: TLabel
      Left = 196
      Top = 42
      Width = 60
      Height = 12
      Caption = '查询时间：'
    end
    object dtBeginDate: TDateTimePicker
      Left = 258
      Top = 38
      Width = 100
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 364
      Top = 42
      Width = 12
      Height = 12
      Caption = '至'
    end
    object dtEndDate: TDateTimePicker
      Left = 380
      Top = 38
      Width = 100
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 2
    end
    object btOK: TsuiButton
      Left = 500
      Top = 35
      Width = 90
      Height = 27
      Action = atOK
      TabOrder = 3
      UIStyle = WinXP
    end
    object btPrint: TsuiButton
      Left = 596
      Top = 35
      Width = 90
      Height = 27
      Action = atPrint
      TabOrder = 4
      UIStyle = WinXP
    end
    object btCheckOut: TsuiButton
      Left = 692
      Top = 35
      Width = 90
      Height = 27
      Action = atAppendCheckOutOrder
      TabOrder = 5
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 788
      Top = 35
      Width = 90
      Height = 27
      Action = atClose
      TabOrder = 6
      UIStyle = WinXP
    end
    object Label4: TLabel
      Left = 12
      Top = 72
      Width = 48
      Height = 12
      Caption = '挂账订单'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object dgOrderInfo: TDBGrid
      Left = 12
      Top = 88
      Width = 876
      Height = 252
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
      PopupMenu = pmOrderInfo
      ReadOnly = True
      TabOrder = 7
      OnCellClick = dgOrderInfoCellClick
      OnDblClick = dgOrderInfoDblClick
        Columns = <
          item
            FieldName = 'OrderID'
            Title.Caption = '订单编号'
            Width = 132
          end
          item
            FieldName = 'TableName6'
            Title.Caption = '餐桌'
            Width = 64
          end
          item
            FieldName = 'CustomHumans'
            Title.Caption = '人数'
            Width = 36
          end
          item
            FieldName = 'EndDatetime'
            Title.Caption = '挂帐时间'
            Width = 136
          end
          item
            FieldName = 'AR'
            Title.Caption = '应收金额'
            Width = 66
          end
          item
            FieldName = 'CustomInfo'
            Title.Caption = '顾客信息'
            Width = 100
          end
          item
            FieldName = 'CustomMob'
            Title.Caption = '顾客手机'
            Width = 90
          end
          item
            FieldName = 'COEMPName'
            Title.Caption = '结账人员'
            Width = 62
          end
          item
            FieldName = 'EMPName'
            Title.Caption = '服务员'
            Width = 62
          end
          item
            FieldName = 'IsMemberOrder'
            Title.Caption = '会员'
            Width = 36
          end
          item
            FieldName = 'MemoInfo'
            Title.Caption = '订单备注'
            Width = 70
          end>
    end
    object Label5: TLabel
      Left = 12
      Top = 350
      Width = 48
      Height = 12
      Caption = '订单明细'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object dgTableOrderList: TDBGrid
      Left = 12
      Top = 366
      Width = 876
      Height = 236
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
      ReadOnly = True
      TabOrder = 8
        Columns = <
          item
            FieldName = 'SubTableName6'
            Title.Caption = '餐台号'
            Width = 70
          end
          item
            FieldName = 'TypeName'
            Title.Caption = '类别名称'
            Width = 70
          end
          item
            FieldName = 'MenuID'
            Title.Caption = '项目编号'
            Width = 70
          end
          item
            FieldName = 'MenuName'
            Title.Caption = '项目名称'
            Width = 150
          end
          item
            FieldName = 'Price'
            Title.Caption = '单价'
            Width = 60
          end
          item
            FieldName = 'MenuNum'
            Title.Caption = '数量'
            Width = 50
          end
          item
            FieldName = 'MenuUnit'
            Title.Caption = '单位'
            Width = 40
          end
          item
            FieldName = 'Discount'
            Title.Caption = '打折'
            Width = 62
          end
          item
            FieldName = 'ARTotal'
            Title.Caption = '金额'
            Width = 70
          end
          item
            FieldName = 'OrderTime'
            Title.Caption = '消费时间'
            Width = 140
          end>
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '查询(F5)'
      OnExecute = atOKExecute
    end
    object atPrint: TAction
      Caption = '打印(F3)'
      ShortCut = 114
      OnExecute = atPrintExecute
    end
    object atAppendCheckOutOrder: TAction
      Caption = '结账(F6)'
      ShortCut = 117
      OnExecute = atAppendCheckOutOrderExecute
    end
  end
  object pmOrderInfo: TPopupMenu
    Left = 336
    Top = 120
    object miCheckOut: TMenuItem
      Action = atAppendCheckOutOrder
    end
  end
end
