inherited ShiftInfoBrowseForm: TShiftInfoBrowseForm
  Caption = '交班信息浏览'
  ClientHeight = 400
  ClientWidth = 560
  OnShow = FormShow
  inherited suBaseForm: TsuiForm
    Width = 560
    Height = 400
    Caption = '交班信息浏览'
    object lbShiftTime: TLabel
      Left = 16
      Top = 46
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '交班时间：'
      Transparent = True
    end
    object etShiftTime: TsuiDBEdit
      Left = 104
      Top = 44
      Width = 160
      Height = 20
      DataField = 'ShiftTime'
      ReadOnly = True
      TabOrder = 2
      UIStyle = WinXP
    end
    object lbEMPName_Cur: TLabel
      Left = 16
      Top = 78
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '交班员工：'
      Transparent = True
    end
    object etEMPName_Cur: TsuiDBEdit
      Left = 104
      Top = 76
      Width = 160
      Height = 20
      DataField = 'EMPName_Cur'
      ReadOnly = True
      TabOrder = 3
      UIStyle = WinXP
    end
    object lbCashIncome: TLabel
      Left = 16
      Top = 110
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '现金收入：'
      Transparent = True
    end
    object etCashIncome: TsuiDBEdit
      Left = 104
      Top = 108
      Width = 160
      Height = 20
      DataField = 'CashIncome'
      ReadOnly = True
      TabOrder = 4
      UIStyle = WinXP
    end
    object lbTokenIncome: TLabel
      Left = 16
      Top = 142
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '代金券收入：'
      Transparent = True
    end
    object etTokenIncome: TsuiDBEdit
      Left = 104
      Top = 140
      Width = 160
      Height = 20
      DataField = 'TokenIncome'
      ReadOnly = True
      TabOrder = 5
      UIStyle = WinXP
    end
    object lbCreditCardIncome: TLabel
      Left = 16
      Top = 174
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '信用卡收入：'
      Transparent = True
    end
    object etCreditCardIncome: TsuiDBEdit
      Left = 104
      Top = 172
      Width = 160
      Height = 20
      DataField = 'CreditCardIncome'
      ReadOnly = True
      TabOrder = 6
      UIStyle = WinXP
    end
    object lbStoreMoney: TLabel
      Left = 16
      Top = 206
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '会员卡充值：'
      Transparent = True
    end
    object etStoreMoney: TsuiDBEdit
      Left = 104
      Top = 204
      Width = 160
      Height = 20
      DataField = 'StoreMoney'
      ReadOnly = True
      TabOrder = 7
      UIStyle = WinXP
    end
    object lbRefundment: TLabel
      Left = 16
      Top = 238
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '会员卡退款：'
      Transparent = True
    end
    object etRefundment: TsuiDBEdit
      Left = 104
      Top = 236
      Width = 160
      Height = 20
      DataField = 'Refundment'
      ReadOnly = True
      TabOrder = 8
      UIStyle = WinXP
    end
    object lbMemberCardInCome: TLabel
      Left = 16
      Top = 270
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '会员卡消费：'
      Transparent = True
    end
    object etMemberCardInCome: TsuiDBEdit
      Left = 104
      Top = 268
      Width = 160
      Height = 20
      DataField = 'MemberCardInCome'
      ReadOnly = True
      TabOrder = 9
      UIStyle = WinXP
    end
    object lbBookMoney: TLabel
      Left = 16
      Top = 302
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '押金收入：'
      Transparent = True
    end
    object etBookMoney: TsuiDBEdit
      Left = 104
      Top = 300
      Width = 160
      Height = 20
      DataField = 'BookMoney'
      ReadOnly = True
      TabOrder = 10
      UIStyle = WinXP
    end
    object lbBusinessSum: TLabel
      Left = 286
      Top = 46
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '营业款总额：'
      Transparent = True
    end
    object etBusinessSum: TsuiDBEdit
      Left = 374
      Top = 44
      Width = 160
      Height = 20
      DataField = 'BusinessSum'
      ReadOnly = True
      TabOrder = 11
      UIStyle = WinXP
    end
    object lbCheckAccount: TLabel
      Left = 286
      Top = 78
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '签单金额：'
      Transparent = True
    end
    object etCheckAccount: TsuiDBEdit
      Left = 374
      Top = 76
      Width = 160
      Height = 20
      DataField = 'CheckAccount'
      ReadOnly = True
      TabOrder = 12
      UIStyle = WinXP
    end
    object lbOnCredit: TLabel
      Left = 286
      Top = 110
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '挂帐金额：'
      Transparent = True
    end
    object etOnCredit: TsuiDBEdit
      Left = 374
      Top = 108
      Width = 160
      Height = 20
      DataField = 'OnCredit'
      ReadOnly = True
      TabOrder = 13
      UIStyle = WinXP
    end
    object lbEMPName_Next: TLabel
      Left = 286
      Top = 142
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '接班员工：'
      Transparent = True
    end
    object etEMPName_Next: TsuiDBEdit
      Left = 374
      Top = 140
      Width = 160
      Height = 20
      DataField = 'EMPName_Next'
      ReadOnly = True
      TabOrder = 14
      UIStyle = WinXP
    end
    object lbBusinessSumUp: TLabel
      Left = 286
      Top = 174
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '上交营业款：'
      Transparent = True
    end
    object etBusinessSumUp: TsuiDBEdit
      Left = 374
      Top = 172
      Width = 160
      Height = 20
      DataField = 'BusinessSumUp'
      ReadOnly = True
      TabOrder = 15
      UIStyle = WinXP
    end
    object lbBusinessSumDown: TLabel
      Left = 286
      Top = 206
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '下放营业款：'
      Transparent = True
    end
    object etBusinessSumDown: TsuiDBEdit
      Left = 374
      Top = 204
      Width = 160
      Height = 20
      DataField = 'BusinessSumDown'
      ReadOnly = True
      TabOrder = 16
      UIStyle = WinXP
    end
    object lbShiftSum: TLabel
      Left = 286
      Top = 238
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '交班金额：'
      Transparent = True
    end
    object etShiftSum: TsuiDBEdit
      Left = 374
      Top = 236
      Width = 160
      Height = 20
      DataField = 'ShiftSum'
      ReadOnly = True
      TabOrder = 17
      UIStyle = WinXP
    end
    object lbMomeInfo: TLabel
      Left = 16
      Top = 334
      Width = 84
      Height = 16
      Alignment = taRightJustify
      AutoSize = False
      Caption = '交班备注：'
      Transparent = True
    end
    object etMomeInfo: TsuiDBEdit
      Left = 104
      Top = 332
      Width = 430
      Height = 20
      DataField = 'MomeInfo'
      ReadOnly = True
      TabOrder = 18
      UIStyle = WinXP
    end
    inherited btOK: TsuiButton
      Left = 372
      Top = 356
    end
    inherited btClose: TsuiButton
      Left = 460
      Top = 356
    end
  end
end
