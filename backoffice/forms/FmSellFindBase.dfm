inherited SellFindBaseForm: TSellFindBaseForm
  Caption = '营业查询'
  ClientHeight = 236
  ClientWidth = 448
  inherited suBaseForm: TsuiForm
    Width = 448
    Height = 236
    Caption = '营业查询'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object btSearchHistoryRec: TsuiButton
      Left = 20
      Top = 48
      Width = 128
      Height = 36
      Action = atSearchHistoryRecBase
      TabOrder = 0
      UIStyle = WinXP
    end
    object btSearchCheckoutState: TsuiButton
      Left = 160
      Top = 48
      Width = 128
      Height = 36
      Action = atSearchCheckoutStateBase
      TabOrder = 1
      UIStyle = WinXP
    end
    object btCheckoutListFind: TsuiButton
      Left = 300
      Top = 48
      Width = 128
      Height = 36
      Action = atCheckoutListFind
      TabOrder = 2
      UIStyle = WinXP
    end
    object btGZCheckout: TsuiButton
      Left = 20
      Top = 94
      Width = 128
      Height = 36
      Action = atGZCheckoutBase
      TabOrder = 3
      UIStyle = WinXP
    end
    object btMemberOrderFind: TsuiButton
      Left = 160
      Top = 94
      Width = 128
      Height = 36
      Action = atMemberOrderFind
      TabOrder = 4
      UIStyle = WinXP
    end
    object btShiftList: TsuiButton
      Left = 300
      Top = 94
      Width = 128
      Height = 36
      Action = atShiftList
      TabOrder = 5
      UIStyle = WinXP
    end
    object btDayMonthRep: TsuiButton
      Left = 20
      Top = 140
      Width = 128
      Height = 36
      Action = atDayMonthRep
      TabOrder = 6
      UIStyle = WinXP
    end
    object btOrderListFind: TsuiButton
      Left = 160
      Top = 140
      Width = 128
      Height = 36
      Action = atOrderListFind
      TabOrder = 7
      UIStyle = WinXP
    end
    object btDayMonthPic: TsuiButton
      Left = 300
      Top = 140
      Width = 128
      Height = 36
      Action = atDayMonthPic
      TabOrder = 8
      UIStyle = WinXP
    end
    object btSysLog: TsuiButton
      Left = 20
      Top = 186
      Width = 128
      Height = 36
      Action = atSysLogBase
      TabOrder = 9
      UIStyle = WinXP
    end
    object btSellTypeFind: TsuiButton
      Left = 160
      Top = 186
      Width = 128
      Height = 36
      Action = atSellTypeFind
      TabOrder = 10
      UIStyle = WinXP
    end
    object btDayMonthAnalyse: TsuiButton
      Left = 300
      Top = 186
      Width = 128
      Height = 36
      Action = atDayMonthAnalyse
      TabOrder = 11
      UIStyle = WinXP
    end
    object btSellCount: TsuiButton
      Left = 20
      Top = 232
      Width = 128
      Height = 36
      Action = atSellCount
      TabOrder = 12
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 300
      Top = 186
      Width = 128
      Height = 36
      Action = atClose
      TabOrder = 13
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    object atSearchHistoryRecBase: TAction
      Category = '营业查询'
      Caption = '历史明细查询'
      OnExecute = atSearchHistoryRecBaseExecute
    end
    object atSearchCheckoutStateBase: TAction
      Category = '营业查询'
      Caption = '订单状态查询'
      OnExecute = atSearchCheckoutStateBaseExecute
    end
    object atCheckoutListFind: TAction
      Category = '营业查询'
      Caption = '收银明细查询'
      OnExecute = atCheckoutListFindExecute
    end
    object atGZCheckoutBase: TAction
      Category = '营业查询'
      Caption = '挂账订单查询'
      OnExecute = atGZCheckoutBaseExecute
    end
    object atMemberOrderFind: TAction
      Category = '营业查询'
      Caption = '会员消费查询'
      OnExecute = atMemberOrderFindExecute
    end
    object atShiftList: TAction
      Category = '营业查询'
      Caption = '交班明细报表'
      OnExecute = atShiftListExecute
    end
    object atDayMonthRep: TAction
      Category = '营业查询'
      Caption = '日、月营业报表'
      OnExecute = atDayMonthRepExecute
    end
    object atOrderListFind: TAction
      Category = '营业查询'
      Caption = '在店/离店消费明细'
      OnExecute = atOrderListFindExecute
    end
    object atDayMonthPic: TAction
      Category = '营业查询'
      Caption = '日、月营业统计图'
      OnExecute = atDayMonthPicExecute
    end
    object atSysLogBase: TAction
      Category = '营业查询'
      Caption = '系统日志查询'
      OnExecute = atSysLogBaseExecute
    end
    object atSellTypeFind: TAction
      Category = '营业查询'
      Caption = '按消费项目分类查询'
    end
    object atDayMonthAnalyse: TAction
      Category = '营业查询'
      Caption = '综合营业统计图'
    end
    object atSellCount: TAction
      Category = '营业查询'
      Caption = '营业统计排行'
    end
  end
end
