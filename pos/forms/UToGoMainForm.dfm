inherited ToGoMainForm: TToGoMainForm
  Caption = '外卖管理'
  ClientHeight = 580
  ClientWidth = 900
  KeyPreview = False
  inherited suBaseForm: TsuiForm
    Width = 900
    Height = 580
    Caption = '外卖管理'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object Label1: TLabel
      Left = 10
      Top = 40
      Width = 60
      Height = 12
      Caption = '开单时间：'
    end
    object dtBeginDate: TDateTimePicker
      Left = 72
      Top = 36
      Width = 96
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 0
    end
    object dtBeginTime: TDateTimePicker
      Left = 170
      Top = 36
      Width = 80
      Height = 20
      Format = 'HH:mm:ss'
      Kind = dtkTime
      TabOrder = 1
    end
    object Label2: TLabel
      Left = 256
      Top = 40
      Width = 12
      Height = 12
      Caption = '至'
    end
    object dtEndDate: TDateTimePicker
      Left = 272
      Top = 36
      Width = 96
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 2
    end
    object dtEndTime: TDateTimePicker
      Left = 370
      Top = 36
      Width = 80
      Height = 20
      Format = 'HH:mm:ss'
      Kind = dtkTime
      TabOrder = 3
    end
    object Label3: TLabel
      Left = 462
      Top = 40
      Width = 60
      Height = 12
      Caption = '订单状态：'
    end
    object cbOrderState: TComboBox
      Left = 524
      Top = 36
      Width = 76
      Height = 20
      Style = csDropDownList
      ItemHeight = 12
      ItemIndex = 0
      TabOrder = 4
      Text = '所有'
      Items.Strings = (
        '所有'
        '未结账'
        '已结账'
        '未送餐'
        '已送餐')
    end
    object r1: TRadioButton
      Left = 612
      Top = 38
      Width = 62
      Height = 17
      Caption = '订餐人'
      Color = clWhite
      ParentColor = False
      TabOrder = 5
    end
    object r2: TRadioButton
      Left = 676
      Top = 38
      Width = 62
      Height = 17
      Caption = '送餐人'
      Checked = True
      Color = clWhite
      ParentColor = False
      TabOrder = 6
      TabStop = True
    end
    object cbEmpList: TEmpComBoxList
      Left = 742
      Top = 36
      Width = 146
      Height = 20
      ItemHeight = 12
      TabOrder = 7
    end
    object btOK: TsuiButton
      Left = 10
      Top = 64
      Width = 84
      Height = 27
      Action = atOK
      TabOrder = 8
      UIStyle = WinXP
    end
    object btAdd: TsuiButton
      Left = 100
      Top = 64
      Width = 84
      Height = 27
      Action = atAddOrder
      TabOrder = 9
      UIStyle = WinXP
    end
    object btEdit: TsuiButton
      Left = 190
      Top = 64
      Width = 84
      Height = 27
      Action = atEditOrder
      TabOrder = 10
      UIStyle = WinXP
    end
    object btCancel: TsuiButton
      Left = 280
      Top = 64
      Width = 84
      Height = 27
      Action = atCancelOrder
      TabOrder = 11
      UIStyle = WinXP
    end
    object btDo: TsuiButton
      Left = 370
      Top = 64
      Width = 84
      Height = 27
      Action = atDoOrder
      TabOrder = 12
      UIStyle = WinXP
    end
    object btPrint: TsuiButton
      Left = 460
      Top = 64
      Width = 84
      Height = 27
      Action = atPrintandMoneyBox
      TabOrder = 13
      UIStyle = WinXP
    end
    object btFind: TsuiButton
      Left = 550
      Top = 64
      Width = 84
      Height = 27
      Action = atFindInfo
      TabOrder = 14
      UIStyle = WinXP
    end
    object dbgOrderList: TwwDBGrid
      Left = 10
      Top = 98
      Width = 880
      Height = 250
      Selected.Strings = (
        'OrderID'#9'14'#9'订单编号'#9'F'
        'CustomInfo'#9'16'#9'顾客信息'#9'F'
        'SumTotal'#9'8'#9'订单价格'#9'F'
        'EMPName'#9'8'#9'送餐员工'#9'F'
        'IsSend'#9'6'#9'是否送餐'#9'F'
        'OrderState'#9'6'#9'状态'#9'F'
        'CustomMob'#9'12'#9'联系方式'#9'F'
        'BeginDatetime'#9'18'#9'订餐时间'#9'F'
        'ArriveTime'#9'8'#9'送餐时间'#9'F'
        'MemoInfo'#9'16'#9'送餐地址'#9'F'
        'EndDatetime'#9'18'#9'回款时间'#9'F'
        'COEMPName'#9'8'#9'收款员工'#9'F'
        'Discount'#9'6'#9'打折比例'#9'F')
      TitleColor = 14072485
      Color = 16515071
      ReadOnly = True
      PopupMenu = pmOrderList
      TabOrder = 15
      OnDblClick = dbgOrderListDblClick
      OnRowChanged = dbgOrderListRowChanged
    end
    object Label4: TLabel
      Left = 10
      Top = 356
      Width = 48
      Height = 12
      Caption = '订餐明细'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object dbgOrderLines: TwwDBGrid
      Left = 10
      Top = 374
      Width = 880
      Height = 166
      Selected.Strings = (
        'TypeName'#9'8'#9'类别'#9'F'
        'MenuID'#9'8'#9'项目编号'#9'F'
        'MenuName'#9'18'#9'项目名称'#9'F'
        'Price'#9'7'#9'单价'#9'F'
        'MenuNum'#9'6'#9'数量'#9'F'
        'MenuUnit'#9'4'#9'单位'#9'F'
        'ARTotal'#9'8'#9'金额'#9'F'
        'MenuMemo'#9'12'#9'菜品备注'#9'F'
        'OrderTime'#9'18'#9'点餐时间'#9'F'
        'EMPName'#9'8'#9'订餐员工'#9'F')
      TitleColor = 14072485
      Color = 16515071
      PopupMenu = pmOrderList
      ReadOnly = True
      TabOrder = 16
    end
    object Label5: TLabel
      Left = 10
      Top = 552
      Width = 60
      Height = 12
      Caption = '合计金额:'
    end
    object lbSumTotal: TLabel
      Left = 72
      Top = 550
      Width = 48
      Height = 16
      Caption = '￥0.00'
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -16
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Label6: TLabel
      Left = 220
      Top = 552
      Width = 60
      Height = 12
      Caption = '合计数量:'
    end
    object lbMenuNum: TLabel
      Left = 282
      Top = 550
      Width = 8
      Height = 16
      Caption = '0'
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -16
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '结账(F5)'
      OnExecute = atOKExecute
    end
    inherited atClose: TAction
      ShortCut = 0
    end
    object atAddOrder: TAction
      Caption = '增加[F3]'
      ShortCut = 114
      OnExecute = atAddOrderExecute
    end
    object atEditOrder: TAction
      Caption = '修改[/]'
      OnExecute = atEditOrderExecute
    end
    object atCancelOrder: TAction
      Caption = '退订[F4]'
      ShortCut = 115
      OnExecute = atCancelOrderExecute
    end
    object atDoOrder: TAction
      Caption = '送餐[F2]'
      ShortCut = 113
      OnExecute = atDoOrderExecute
    end
    object atPrintandMoneyBox: TAction
      Caption = '打印[F7]'
      ShortCut = 118
      OnExecute = atPrintandMoneyBoxExecute
    end
    object atFindInfo: TAction
      Caption = '查询'
      OnExecute = atFindInfoExecute
    end
  end
  object pmOrderList: TsuiPopupMenu
    Left = 840
    Top = 40
    object miEditOrder: TMenuItem
      Action = atEditOrder
    end
    object miAddOrder: TMenuItem
      Action = atAddOrder
    end
    object miOK: TMenuItem
      Action = atOK
    end
    object miLine1: TMenuItem
      Caption = '-'
    end
    object miFindInfo: TMenuItem
      Action = atFindInfo
    end
    object miPrint: TMenuItem
      Action = atPrintandMoneyBox
    end
    object miDoOrder: TMenuItem
      Action = atDoOrder
    end
    object miCancelOrder: TMenuItem
      Action = atCancelOrder
    end
  end
end
