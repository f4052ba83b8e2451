object InitMainBaseForm: TInitMainBaseForm
  Left = 0
  Top = 0
  Width = 1024
  Height = 768
  Caption = 'Quilla管理软件'
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '宋体'
  Font.Style = []
  AutoScroll = False
  KeyPreview = True
  Menu = MainMenuBase
  OldCreateOrder = False
  Position = poDesktopCenter
  WindowState = wsMaximized
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 12
  object plToolBarBase: TPanel
    Left = 0
    Top = 0
    Width = 1016
    Height = 44
    Align = alTop
    BevelOuter = bvNone
    Caption = ''
    Color = 15790320
    TabOrder = 0
    object btLockSysBase: TsuiButton
      Left = 8
      Top = 7
      Width = 96
      Height = 30
      Action = atLockSysBase
      TabOrder = 0
      TabStop = False
      UIStyle = WinXP
    end
    object btCloseSysBase: TsuiButton
      Left = 110
      Top = 7
      Width = 96
      Height = 30
      Action = atCloseSysBase
      TabOrder = 1
      TabStop = False
      UIStyle = WinXP
    end
    object btSysSetBase: TsuiButton
      Left = 212
      Top = 7
      Width = 96
      Height = 30
      Action = atSysSetBase
      TabOrder = 2
      TabStop = False
      UIStyle = WinXP
    end
    object btShiftInfoBase: TsuiButton
      Left = 314
      Top = 7
      Width = 96
      Height = 30
      Action = atShiftInfoBase
      TabOrder = 3
      TabStop = False
      UIStyle = WinXP
    end
    object btSellFindBase: TsuiButton
      Left = 416
      Top = 7
      Width = 96
      Height = 30
      Action = atSellFindBase
      TabOrder = 4
      TabStop = False
      UIStyle = WinXP
    end
    object btMemberStoreMoneyBase: TsuiButton
      Left = 518
      Top = 7
      Width = 96
      Height = 30
      Action = atMemberStoreMoneyBase
      TabOrder = 5
      TabStop = False
      UIStyle = WinXP
    end
  end
  object scBase: TsuiSideChannel
    Left = 0
    Top = 44
    Width = 240
    Height = 652
    UIStyle = WinXP
    Align = suiLeft
    StayOn = True
    PopupMode = suiMouseOn
    QuickMove = True
    Caption = '信息'
    object imgLogoBase: TImage
      Left = 0
      Top = 572
      Width = 240
      Height = 80
      Align = alBottom
      Center = True
    end
    object pgLeftBase: TsuiPageControl
      Left = 0
      Top = 0
      Width = 240
      Height = 572
      Align = alClient
      UIStyle = WinXP
      TabOrder = 0
      object tsStatusBase: TsuiTabSheet
        Caption = '状态'
      end
      object tsNoteBase: TsuiTabSheet
        Caption = '记事'
        object rcNoteBase: TRichEdit
          Left = 0
          Top = 0
          Width = 232
          Height = 500
          Align = alClient
          ScrollBars = ssVertical
          TabOrder = 0
        end
        object plNoteButtonsBase: TPanel
          Left = 0
          Top = 500
          Width = 232
          Height = 34
          Align = alBottom
          BevelOuter = bvNone
          Caption = ''
          TabOrder = 1
          object btAddDateTimeBase: TsuiButton
            Left = 4
            Top = 4
            Width = 68
            Height = 26
            Caption = '增加日期'
            TabOrder = 0
            UIStyle = WinXP
            OnClick = btAddDateTimeBaseClick
          end
          object btClearNoteInfoBase: TsuiButton
            Left = 76
            Top = 4
            Width = 68
            Height = 26
            Caption = '消除信息'
            TabOrder = 1
            UIStyle = WinXP
            OnClick = btClearNoteInfoBaseClick
          end
          object btSaveNoteInfoBase: TsuiButton
            Left = 148
            Top = 4
            Width = 68
            Height = 26
            Caption = '保存记事'
            TabOrder = 2
            UIStyle = WinXP
            OnClick = btSaveNoteInfoBaseClick
          end
        end
      end
      object tsMiniCNBase: TsuiTabSheet
        Caption = '产品消息'
        object wbMiniCN: TWebBrowser
          Left = 0
          Top = 0
          Width = 232
          Height = 534
          Align = alClient
          TabOrder = 0
          OnTitleChange = wbMiniCNTitleChange
          OnDocumentComplete = wbMiniCNDocumentComplete
        end
      end
    end
  end
  object plMainBase: TPanel
    Left = 240
    Top = 44
    Width = 776
    Height = 652
    Align = alClient
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 2
  end
  object plQuickInputBase: TPanel
    Left = 0
    Top = 0
    Width = 250
    Height = 22
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 3
    object lbQuickInputBase: TLabel
      Left = 4
      Top = 5
      Width = 60
      Height = 12
      Caption = '快速输入：'
    end
    object etQuickInputBase: TEdit
      Left = 70
      Top = 1
      Width = 120
      Height = 20
      Color = clYellow
      Font.Charset = GB2312_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      TabOrder = 0
    end
    object plDoQuickInputBase: TPanel
      Left = 194
      Top = 1
      Width = 48
      Height = 20
      Caption = '确定'
      TabOrder = 1
      OnClick = plDoQuickInputBaseClick
    end
  end
  object lpMsgBar: TPanel
    Left = 0
    Top = 0
    Width = 200
    Height = 22
    Alignment = taLeftJustify
    BevelOuter = bvNone
    Caption = 'Harvo系统'
    TabOrder = 4
  end
  object fcStatusBarBase: TfcStatusBar
    Left = 0
    Top = 696
    Width = 1016
    Height = 26
    Align = alBottom
    Panels = <
      item
        Font.Charset = GB2312_CHARSET
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        Name = 'Panel0'
        Text = 'F1-快速输入；F2-挂单；F3-增加消费；F6-订单结账；F7-打开钱箱'
        Width = '420'
      end
      item
        Component = plQuickInputBase
        Name = 'Panel1'
        Width = '250'
      end
      item
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        Name = 'Panel2'
        Text = '操作员:'
        Width = '160'
      end
      item
        Component = lpMsgBar
        Name = 'Panel3'
        Width = '50'
      end>
  end
  object SysPromptTime: TTimer
    Enabled = False
    OnTimer = SysPromptTimeTimer
    Left = 640
    Top = 8
  end
  object tMiniCN: TTimer
    Enabled = False
    Interval = 3000
    OnTimer = tMiniCNTimer
    Left = 672
    Top = 8
  end
  object alMainBase: TActionList
    Left = 704
    Top = 8
    object atStartOrderBase: TAction
      Caption = '顾客开单'
      ShortCut = 113
      Tag = 101101
      OnExecute = atStartOrderBaseExecute
    end
    object atFronTableSellBase: TAction
      Caption = '吧台销售'
      Tag = 101102
      OnExecute = atFronTableSellBaseExecute
    end
    object atOutSellBase: TAction
      Caption = '外卖管理'
      Tag = 101103
      OnExecute = atOutSellBaseExecute
    end
    object atTempSaveBase: TAction
      Caption = '吧台寄存'
      Tag = 101107
      OnExecute = atTempSaveBaseExecute
    end
    object atCloseSysBase: TAction
      Caption = '退出系统'
      Tag = 101108
      OnExecute = atCloseSysBaseExecute
    end
    object atAddOrderBase: TAction
      Caption = '增加消费'
      ShortCut = 114
      Tag = 102101
      OnExecute = atAddOrderBaseExecute
    end
    object atCheckoutBase: TAction
      Caption = '收银结算'
      ShortCut = 117
      Tag = 102102
      OnExecute = atCheckoutBaseExecute
    end
    object atGZCheckoutBase: TAction
      Caption = '已挂账单结账'
      Tag = 102103
      OnExecute = atGZCheckoutBaseExecute
    end
    object atSearchCheckoutStateBase: TAction
      Caption = '订单状态查询'
      Tag = 102104
      OnExecute = atSearchCheckoutStateBaseExecute
    end
    object atSearchHistoryRecBase: TAction
      Caption = '历史明细查询'
      Tag = 102105
      OnExecute = atSearchHistoryRecBaseExecute
    end
    object atTempOrderAppendBase: TAction
      Caption = '提取暂挂单'
      Tag = 102106
      OnExecute = atTempOrderAppendBaseExecute
    end
    object atPosPrinterBase: TAction
      Caption = '票据打印设置'
      Tag = 103101
      OnExecute = atPosPrinterBaseExecute
    end
    object atClientDevSysSetBase: TAction
      Caption = '点单终端设置'
      Tag = 103102
      OnExecute = atClientDevSysSetBaseExecute
    end
    object atSysSetBase: TAction
      Caption = '系统设置'
      Tag = 103103
      OnExecute = atSysSetBaseExecute
    end
    object atShiftInfoBase: TAction
      Caption = '交班管理'
      Tag = 103104
      OnExecute = atShiftInfoBaseExecute
    end
    object atMemberInfoBase: TAction
      Caption = '会员管理'
      Tag = 103105
      OnExecute = atMemberInfoBaseExecute
    end
    object atTokenIncomeBase: TAction
      Caption = '代金券管理'
      Tag = 103106
      OnExecute = atTokenIncomeBaseExecute
    end
    object atSysPowerManageBase: TAction
      Caption = '定义系统权限'
      Tag = 103108
      OnExecute = atSysPowerManageBaseExecute
    end
    object atUserPowerAssignBase: TAction
      Caption = '系统权限分配'
      Tag = 103109
      OnExecute = atUserPowerAssignBaseExecute
    end
    object atSysLogBase: TAction
      Caption = '系统日志'
      Tag = 103110
      OnExecute = atSysLogBaseExecute
    end
    object atDataToolBase: TAction
      Caption = '数据管理'
      Tag = 103111
      OnExecute = atDataToolBaseExecute
    end
    object atDBBackupRetoreBase: TAction
      Caption = '数据库备份/恢复'
      Tag = 103112
      OnExecute = atDBBackupRetoreBaseExecute
    end
    object atLockSysBase: TAction
      Caption = '锁定系统'
      ShortCut = 119
      Tag = 103113
      OnExecute = atLockSysBaseExecute
    end
    object atModiOPPassBase: TAction
      Caption = '修改密码'
      Tag = 103114
      OnExecute = atModiOPPassBaseExecute
    end
    object atMemberStoreMoneyBase: TAction
      Caption = '会员充值'
      Tag = 103115
      OnExecute = atMemberStoreMoneyBaseExecute
    end
    object atMemberExitMoneyBase: TAction
      Caption = '会员退款'
      Tag = 103116
      OnExecute = atMemberExitMoneyBaseExecute
    end
    object atCallGSMInformationBase: TAction
      Caption = '短信群发'
      Tag = 103118
    end
    object atSellFindBase: TAction
      Caption = '营业查询'
      Tag = 104101
      OnExecute = atSellFindBaseExecute
    end
    object atSearchMemberStoreExitRecBase: TAction
      Caption = '会员卡交易查询'
      Tag = 104103
      OnExecute = atSearchMemberStoreExitRecBaseExecute
    end
    object atAboutBase: TAction
      Caption = '关于Harvo系统软件'
      OnExecute = atAboutBaseExecute
    end
    object atZTHVHelp: TAction
      Caption = '系统帮助'
      OnExecute = atZTHVHelpExecute
    end
    object atComputer: TAction
      Caption = '计算器'
      OnExecute = atComputerExecute
    end
    object atQuickInputBase: TAction
      Caption = '快速输入'
      ShortCut = 112
    end
    object atOpenMoneyBoxBase: TAction
      Caption = '打开钱箱'
      ShortCut = 118
      Tag = 105107
      OnExecute = atOpenMoneyBoxBaseExecute
    end
  end
  object atPOPListBase: TActionList
    Left = 736
    Top = 8
    object atMemoInfoBase: TAction
      Caption = '修改备注'
      Tag = 105105
    end
    object atEditMenuBase: TAction
      Caption = '修改[/]'
      Tag = 105106
    end
    object atPresentBase: TAction
      Caption = '赠菜[-]'
      Tag = 105108
    end
    object atDeleteOrExitBase: TAction
      Caption = '退菜[Del]'
      Tag = 105109
    end
    object atBlankOutBase: TAction
      Caption = '作废[F4]'
      Tag = 105110
    end
    object atAddMenuBase: TAction
      Caption = '增加[F3]'
      Tag = 102101
    end
    object atPrinterBase: TAction
      Caption = '打印[F9]'
    end
  end
  object MainMenuBase: TMainMenu
    Left = 600
    Top = 8
    object mnGuestBase: TMenuItem
      Caption = '来宾管理(&B)'
      object miStartOrderBase: TMenuItem
        Action = atStartOrderBase
      end
      object mnSepBase1: TMenuItem
        Caption = '-'
      end
      object miCloseSysBase: TMenuItem
        Action = atCloseSysBase
      end
    end
    object mnCheckoutBase: TMenuItem
      Caption = '收银结算'
      object miAddOrderBase: TMenuItem
        Action = atAddOrderBase
      end
      object miCheckoutBase: TMenuItem
        Action = atCheckoutBase
      end
      object miGZCheckoutBase: TMenuItem
        Action = atGZCheckoutBase
      end
      object mnSepBase2: TMenuItem
        Caption = '-'
      end
      object miSearchCheckoutStateBase: TMenuItem
        Action = atSearchCheckoutStateBase
      end
      object miSearchHistoryRecBase: TMenuItem
        Action = atSearchHistoryRecBase
      end
    end
    object mnSystemBase: TMenuItem
      Caption = '系统管理'
      object miPosPrinterBase: TMenuItem
        Action = atPosPrinterBase
      end
      object miTokenIncomeBase: TMenuItem
        Action = atTokenIncomeBase
      end
      object mnSepBase3: TMenuItem
        Caption = '-'
      end
      object miSysSetBase: TMenuItem
        Action = atSysSetBase
      end
      object miShiftInfoBase: TMenuItem
        Action = atShiftInfoBase
      end
      object mnSepBase4: TMenuItem
        Caption = '-'
      end
      object miSysLogBase: TMenuItem
        Action = atSysLogBase
      end
      object miDataToolBase: TMenuItem
        Action = atDataToolBase
      end
      object miDBBackupRetoreBase: TMenuItem
        Action = atDBBackupRetoreBase
      end
      object mnSepBase5: TMenuItem
        Caption = '-'
      end
      object miMemberInfoBase: TMenuItem
        Action = atMemberInfoBase
      end
      object miMemberStoreMoneyBase: TMenuItem
        Action = atMemberStoreMoneyBase
      end
      object miMemberExitMoneyBase: TMenuItem
        Action = atMemberExitMoneyBase
      end
      object mnSepBase6: TMenuItem
        Caption = '-'
      end
      object miLockSysBase: TMenuItem
        Action = atLockSysBase
      end
      object miModiOPPassBase: TMenuItem
        Action = atModiOPPassBase
      end
      object mnSepBase7: TMenuItem
        Caption = '-'
      end
      object miSysPowerManageBase: TMenuItem
        Action = atSysPowerManageBase
      end
      object miUserPowerAssignBase: TMenuItem
        Action = atUserPowerAssignBase
      end
    end
    object mnSellFindBase: TMenuItem
      Caption = '营业查询'
      object miSellFindBase: TMenuItem
        Action = atSellFindBase
      end
      object miSearchMemberStoreExitRecBase: TMenuItem
        Action = atSearchMemberStoreExitRecBase
      end
    end
    object mnHelpBase: TMenuItem
      Caption = '帮助系统'
      object miComputer: TMenuItem
        Action = atComputer
      end
      object miZTHVHelp: TMenuItem
        Action = atZTHVHelp
        Caption = 'Harvo系统使用帮助'
      end
      object miAboutBase: TMenuItem
        Action = atAboutBase
      end
    end
  end
end
