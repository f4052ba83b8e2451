inherited OtherOrderKCForm: TOtherOrderKCForm
  Caption = '快餐外卖'
  ClientHeight = 540
  ClientWidth = 800
  KeyPreview = False
  OnCloseQuery = FormCloseQuery
  inherited suBaseForm: TsuiForm
    Width = 800
    Height = 540
    Caption = '快餐外卖'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object gbOrder: TGroupBox
      Left = 8
      Top = 32
      Width = 540
      Height = 104
      Caption = '订单'
      Color = clWhite
      ParentColor = False
      TabOrder = 1
      OnClick = gbOrderClick
      object Label1: TLabel
        Left = 12
        Top = 22
        Width = 60
        Height = 12
        Caption = '订单编号：'
      end
      object etOrderID: TsuiEdit
        Left = 76
        Top = 18
        Width = 130
        Height = 20
        ReadOnly = True
        TabOrder = 0
        TabStop = False
        UIStyle = WinXP
      end
      object lbHelp: TLabel
        Left = 214
        Top = 13
        Width = 318
        Height = 31
        AutoSize = False
        WordWrap = True
        Caption = '帮助：F3-增加商品；F5-完成订餐；Del-删除商品；F4-取消退出，F7-开钱箱。-定位数量'
        Font.Charset = GB2312_CHARSET
        Font.Color = clGray
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = []
        ParentFont = False
      end
      object Label2: TLabel
        Left = 12
        Top = 50
        Width = 60
        Height = 12
        Caption = '项目查询：'
      end
      object etMenuID: TsuiEdit
        Left = 76
        Top = 46
        Width = 130
        Height = 20
        Hint = '[输入简拼或编号]'
        ShowHint = True
        TabOrder = 1
        UIStyle = WinXP
        OnChange = etMenuIDChange
        OnKeyDown = etMenuIDKeyDown
      end
      object Label3: TLabel
        Left = 214
        Top = 50
        Width = 60
        Height = 12
        Caption = '点菜数量：'
      end
      object etOrderNum: TsuiNumberEdit
        Left = 276
        Top = 46
        Width = 70
        Height = 20
        Mask = '0.00'
        Value = 1.000000000000000000
        AutoSelectSigns = 0
        TabOrder = 2
        UIStyle = WinXP
        OnChange = etOrderNumChange
        OnKeyDown = etOrderNumKeyDown
      end
      object Label4: TLabel
        Left = 356
        Top = 50
        Width = 60
        Height = 12
        Caption = '小计金额：'
      end
      object MenuSumTotal: TLabel
        Left = 420
        Top = 50
        Width = 24
        Height = 12
        Caption = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object lbMenuName30: TLabel
        Left = 76
        Top = 78
        Width = 300
        Height = 14
        AutoSize = False
        Caption = '--'
        Font.Charset = GB2312_CHARSET
        Font.Color = clNavy
        Font.Height = -14
        Font.Name = '宋体'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object gbList: TGroupBox
      Left = 8
      Top = 138
      Width = 540
      Height = 350
      Caption = '消费清单'
      Color = clWhite
      ParentColor = False
      TabOrder = 2
      object dbgOrderList: TwwDBGrid
        Left = 8
        Top = 18
        Width = 524
        Height = 270
        Selected.Strings = (
          'MenuName'#9'18'#9'项目名称'#9'F'
          'Price'#9'7'#9'单价'#9'F'
          'MenuNum'#9'6'#9'数量'#9'F'
          'MenuUnit'#9'4'#9'单位'#9'F'
          'ARTotal'#9'8'#9'金额'#9'F'
          'EMPName'#9'8'#9'记账人'#9'F'
          'OrderTime'#9'18'#9'点菜时间'#9'F'
          'MenuMemo'#9'12'#9'菜品备注'#9'F')
        TitleColor = 14072485
        Color = 16515071
        ReadOnly = True
        TabOrder = 0
        OnDblClick = dbgOrderListDblClick
        OnKeyDown = dbgOrderListKeyDown
      end
      object Label5: TLabel
        Left = 12
        Top = 300
        Width = 60
        Height = 12
        Caption = '合计金额:'
      end
      object lbSumTotal: TLabel
        Left = 76
        Top = 298
        Width = 40
        Height = 16
        Caption = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -16
        Font.Name = '宋体'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object Label6: TLabel
        Left = 200
        Top = 300
        Width = 60
        Height = 12
        Caption = '合计数量:'
      end
      object lbMenuNum: TLabel
        Left = 264
        Top = 298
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
      object Label7: TLabel
        Left = 12
        Top = 326
        Width = 60
        Height = 12
        Caption = '订单备注：'
      end
      object etOrderMeno: TsuiEdit
        Left = 76
        Top = 322
        Width = 180
        Height = 20
        MaxLength = 10
        TabOrder = 1
        Text = '快餐外卖'
        UIStyle = WinXP
      end
      object cbFinishPrinter: TsuiCheckBox
        Left = 300
        Top = 324
        Width = 180
        Height = 17
        Caption = '完成订餐并打印后厨单'
        Checked = True
        TabOrder = 2
        UIStyle = WinXP
      end
    end
    object plProjectList: TPanel
      Left = 8
      Top = 138
      Width = 540
      Height = 220
      Caption = '项目列表'
      TabOrder = 3
      object dbgProjectList: TwwDBGrid
        Left = 1
        Top = 1
        Width = 538
        Height = 218
        Align = alClient
        Selected.Strings = (
          'TypeName'#9'10'#9'类别'#9'F'
          'MenuID'#9'10'#9'项目编号'#9'F'
          'MenuName30'#9'24'#9'项目名称'#9'F'
          'Price1'#9'8'#9'价格'#9'F'
          'Unit1'#9'6'#9'单位'#9'F')
        TitleColor = 14072485
        Color = 16515071
        ReadOnly = True
        TabOrder = 0
        OnDblClick = dbgProjectListDblClick
        OnKeyDown = dbgProjectListKeyDown
        OnRowChanged = dbgProjectListRowChanged
      end
    end
    object gbCustomer: TGroupBox
      Left = 556
      Top = 32
      Width = 236
      Height = 456
      Caption = '客户信息'
      Color = clWhite
      ParentColor = False
      TabOrder = 0
      object btReadCard: TsuiButton
        Left = 150
        Top = 16
        Width = 76
        Height = 24
        Caption = '读卡'
        TabOrder = 0
        TabStop = False
        UIStyle = WinXP
        OnClick = btReadCardClick
      end
      object Label8: TLabel
        Left = 10
        Top = 54
        Width = 60
        Height = 12
        Caption = '会员名称：'
      end
      object etMemberName: TsuiEdit
        Left = 76
        Top = 50
        Width = 150
        Height = 20
        ReadOnly = True
        TabOrder = 1
        TabStop = False
        UIStyle = WinXP
        OnChange = etMemberNameChange
      end
      object Label9: TLabel
        Left = 10
        Top = 82
        Width = 60
        Height = 12
        Caption = '当前积分：'
      end
      object etCurPaySum: TsuiEdit
        Left = 76
        Top = 78
        Width = 150
        Height = 20
        ReadOnly = True
        TabOrder = 2
        TabStop = False
        UIStyle = WinXP
      end
      object Label10: TLabel
        Left = 10
        Top = 110
        Width = 60
        Height = 12
        Caption = '会员打折：'
      end
      object etMemberDiscount: TsuiEdit
        Left = 76
        Top = 106
        Width = 150
        Height = 20
        ReadOnly = True
        TabOrder = 3
        TabStop = False
        UIStyle = WinXP
      end
      object Label11: TLabel
        Left = 10
        Top = 138
        Width = 60
        Height = 12
        Caption = '会员备注：'
      end
      object mmMemberRemark: TMemo
        Left = 76
        Top = 134
        Width = 150
        Height = 48
        ReadOnly = True
        TabOrder = 4
        TabStop = False
      end
      object Label12: TLabel
        Left = 10
        Top = 198
        Width = 60
        Height = 12
        Caption = '会员编号：'
      end
      object etMemberCode: TsuiEdit
        Left = 76
        Top = 194
        Width = 150
        Height = 20
        TabOrder = 5
        Text = '--------'
        UIStyle = WinXP
        OnEnter = etMemberCodeEnter
        OnExit = etMemberCodeExit
        OnKeyDown = CustomerKeyDown
      end
      object Label13: TLabel
        Left = 10
        Top = 230
        Width = 60
        Height = 12
        Caption = '客户信息:'
      end
      object etCustomInfo: TsuiEdit
        Left = 76
        Top = 226
        Width = 150
        Height = 20
        TabOrder = 6
        UIStyle = WinXP
        OnKeyDown = CustomerKeyDown
      end
      object Label14: TLabel
        Left = 10
        Top = 262
        Width = 60
        Height = 12
        Caption = '联系方式:'
      end
      object etCustomMob: TsuiEdit
        Left = 76
        Top = 258
        Width = 150
        Height = 20
        TabOrder = 7
        UIStyle = WinXP
        OnKeyDown = CustomerKeyDown
      end
      object Label15: TLabel
        Left = 10
        Top = 294
        Width = 60
        Height = 12
        Caption = '送餐员工:'
      end
      object cbEmpList: TEmpComBoxList
        Left = 76
        Top = 290
        Width = 150
        Height = 20
        ItemHeight = 12
        TabOrder = 8
        OnKeyDown = CustomerKeyDown
      end
      object Label16: TLabel
        Left = 10
        Top = 326
        Width = 60
        Height = 12
        Caption = '送餐时间:'
      end
      object dtArriveTime_CancelTime: TDateTimePicker
        Left = 76
        Top = 322
        Width = 150
        Height = 20
        Kind = dtkTime
        TabOrder = 9
        OnKeyDown = CustomerKeyDown
      end
      object Label17: TLabel
        Left = 10
        Top = 358
        Width = 60
        Height = 12
        Caption = '送餐地址:'
      end
      object etMemoInfo: TsuiEdit
        Left = 76
        Top = 354
        Width = 150
        Height = 20
        TabOrder = 10
        UIStyle = WinXP
        OnKeyDown = etMemoInfoKeyDown
      end
    end
    object btDelete: TsuiButton
      Left = 8
      Top = 500
      Width = 84
      Height = 27
      Hint = 'del快速删除商品'
      Action = atDeleteOrExit
      ShowHint = True
      TabOrder = 4
      UIStyle = WinXP
    end
    object btMemo: TsuiButton
      Left = 100
      Top = 500
      Width = 84
      Height = 27
      Action = atMemoInfo
      TabOrder = 5
      UIStyle = WinXP
    end
    object btAddMenu: TsuiButton
      Left = 192
      Top = 500
      Width = 84
      Height = 27
      Action = atAddMenu
      TabOrder = 6
      UIStyle = WinXP
    end
    object btEditMenu: TsuiButton
      Left = 284
      Top = 500
      Width = 84
      Height = 27
      Action = atEditMenuNum
      TabOrder = 7
      UIStyle = WinXP
    end
    object btPrint: TsuiButton
      Left = 376
      Top = 500
      Width = 84
      Height = 27
      Action = atPrint
      Caption = '打印点单'
      TabOrder = 8
      UIStyle = WinXP
    end
    object btOK: TsuiButton
      Left = 612
      Top = 500
      Width = 84
      Height = 27
      Action = atOK
      TabOrder = 9
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 704
      Top = 500
      Width = 84
      Height = 27
      Action = atClose
      TabOrder = 10
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '完成订餐'
      OnExecute = atOKExecute
    end
    inherited atClose: TAction
      Caption = '取消退出'
    end
    object atAddMenu: TAction
      Caption = '增加商品'
      ShortCut = 114
      OnExecute = atAddMenuExecute
    end
    object atDeleteOrExit: TAction
      Caption = '删除'
      ShortCut = 46
      OnExecute = atDeleteOrExitExecute
    end
    object atMemoInfo: TAction
      Caption = '修改备注'
      OnExecute = atMemoInfoExecute
    end
    object atPrint: TAction
      Caption = '打印账单'
      OnExecute = atPrintExecute
    end
    object atEditMenuNum: TAction
      Caption = '修改商品'
      OnExecute = atEditMenuNumExecute
    end
    object atFindMemberInfo: TAction
      Caption = '查询会员'
      OnExecute = atFindMemberInfoExecute
    end
    object atOpenMoneyBox: TAction
      Caption = '打开钱箱'
      ShortCut = 118
      OnExecute = atOpenMoneyBoxExecute
    end
  end
end
