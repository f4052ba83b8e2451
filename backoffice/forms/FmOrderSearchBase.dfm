inherited OrderSearchBaseForm: TOrderSearchBaseForm
  Caption = '订单查询'
  ClientHeight = 600
  ClientWidth = 900
  inherited suBaseForm: TsuiForm
    Width = 900
    Height = 600
    Caption = '订单查询'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object lbOrderID: TLabel
      Left = 12
      Top = 42
      Width = 60
      Height = 12
      Caption = '账单号：'
    end
    object etOrderID: TsuiEdit
      Left = 76
      Top = 38
      Width = 120
      Height = 20
      TabOrder = 0
      UIStyle = WinXP
    end
    object lbPeriod: TLabel
      Left = 212
      Top = 42
      Width = 66
      Height = 12
      Caption = '起始时间：'
    end
    object dtBeginDate: TDateTimePicker
      Left = 280
      Top = 38
      Width = 100
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 1
    end
    object lbTo: TLabel
      Left = 386
      Top = 42
      Width = 14
      Height = 12
      Caption = '至'
    end
    object dtEndDate: TDateTimePicker
      Left = 404
      Top = 38
      Width = 100
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 2
    end
    object lbFrontID: TLabel
      Left = 440
      Top = 74
      Width = 36
      Height = 12
      Caption = '机号：'
    end
    object cbFrontID: TsuiComboBox
      Left = 480
      Top = 70
      Width = 100
      Height = 20
      ItemHeight = 12
      Style = csDropDownList
      TabOrder = 12
      UIStyle = WinXP
    end
    object btOK: TsuiButton
      Left = 596
      Top = 35
      Width = 90
      Height = 27
      Action = atOK
      TabOrder = 4
      UIStyle = WinXP
    end
    object btPrint: TsuiButton
      Left = 692
      Top = 35
      Width = 90
      Height = 27
      Action = atPrint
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
    object lbOrders: TLabel
      Left = 12
      Top = 100
      Width = 48
      Height = 12
      Caption = '订单信息'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object dgOrderInfo: TDBGrid
      Left = 12
      Top = 116
      Width = 876
      Height = 236
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
      ReadOnly = True
      TabOrder = 7
      OnCellClick = dgOrderInfoCellClick
        Columns = <
          item
            FieldName = 'OrderID'
            Title.Caption = '订单编号'
            Width = 132
          end
          item
            FieldName = 'TableName6'
            Title.Caption = '餐桌'
            Width = 70
          end
          item
            FieldName = 'EMPName'
            Title.Caption = '服务员'
            Width = 60
          end
          item
            FieldName = 'SettleTime'
            Title.Caption = '结账时间'
            Width = 136
          end
          item
            FieldName = 'TotalPreferential'
            Title.Caption = '签单优惠'
            Width = 66
          end
          item
            FieldName = 'AR'
            Title.Caption = '消费金额'
            Width = 70
          end
          item
            FieldName = 'NetPayment'
            Title.Caption = '实付金额'
            Width = 70
          end
          item
            FieldName = 'OrderState'
            Title.Caption = '订单状态'
            Width = 62
          end
          item
            FieldName = 'SettleEMPName'
            Title.Caption = '结账人员'
            Width = 62
          end
          item
            FieldName = 'IsMemberOrder'
            Title.Caption = '会员'
            Width = 40
          end
          item
            FieldName = 'FrontID'
            Title.Caption = '机号'
            Width = 40
          end>
    end
    object lbLines: TLabel
      Left = 12
      Top = 362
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
      Top = 378
      Width = 876
      Height = 210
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
  end
end
