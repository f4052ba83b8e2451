inherited UnionCheckoutForm: TUnionCheckoutForm
  Caption = '联合结账'
  ClientHeight = 404
  ClientWidth = 400
  BorderIcons = [biSystemMenu]
  inherited suBaseForm: TsuiForm
    Width = 400
    Height = 404
    Caption = '联合结账'
    TitleBarButtons = <
      item
        ButtonType = suiControlBox
        Transparent = False
        Top = 2
      end
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object Label1: TLabel
      Left = 44
      Top = 50
      Width = 60
      Height = 12
      Caption = '结算金额：'
      Transparent = True
    end
    object lbPaidUpM: TLabel
      Left = 136
      Top = 46
      Width = 40
      Height = 19
      Caption = '0.00'
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -19
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object Label2: TLabel
      Left = 56
      Top = 78
      Width = 48
      Height = 12
      Caption = '还应付：'
      Transparent = True
    end
    object lbPaidUpMbalance: TLabel
      Left = 136
      Top = 78
      Width = 24
      Height = 12
      Caption = '0.00'
      Font.Charset = GB2312_CHARSET
      Font.Color = clMaroon
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object Label3: TLabel
      Left = 68
      Top = 102
      Width = 36
      Height = 12
      Caption = '找零：'
      Transparent = True
    end
    object lbOldChange: TLabel
      Left = 136
      Top = 102
      Width = 24
      Height = 12
      Caption = '0.00'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object cbCashIncome: TsuiCheckBox
      Left = 24
      Top = 134
      Width = 105
      Height = 17
      Caption = '用现金支付：'
      TabOrder = 0
      UIStyle = WinXP
      OnClick = cbCashIncomeClick
    end
    object etCashIncome: TsuiNumberEdit
      Left = 136
      Top = 132
      Width = 150
      Height = 20
      Enabled = False
      AutoSelectSigns = 0
      TabOrder = 1
      UIStyle = WinXP
      OnChange = etIncomeChange
      OnExit = etCashIncomeExit
      OnKeyDown = etIncomeKeyDown
    end
    object Label4: TLabel
      Left = 294
      Top = 136
      Width = 12
      Height = 12
      Caption = '元'
      Transparent = True
    end
    object cbTokenIncome: TsuiCheckBox
      Left = 24
      Top = 164
      Width = 105
      Height = 17
      Caption = '代金券支付：'
      TabOrder = 2
      UIStyle = WinXP
      OnClick = cbTokenIncomeClick
    end
    object etTokenIncome: TsuiNumberEdit
      Left = 136
      Top = 162
      Width = 150
      Height = 20
      Enabled = False
      AutoSelectSigns = 0
      TabOrder = 3
      UIStyle = WinXP
      OnChange = etIncomeChange
      OnExit = etCashIncomeExit
      OnKeyDown = etIncomeKeyDown
    end
    object Label5: TLabel
      Left = 294
      Top = 166
      Width = 12
      Height = 12
      Caption = '元'
      Transparent = True
    end
    object lbTokenIncomeID: TLabel
      Left = 56
      Top = 196
      Width = 72
      Height = 12
      Caption = '代金券编号：'
      Transparent = True
    end
    object etTokenIncomeID: TsuiEdit
      Left = 136
      Top = 192
      Width = 150
      Height = 20
      Enabled = False
      MaxLength = 16
      TabOrder = 4
      UIStyle = WinXP
      OnChange = etTokenIncomeIDChange
      OnExit = etCashIncomeExit
    end
    object cbCreditCardIncome: TsuiCheckBox
      Left = 24
      Top = 224
      Width = 105
      Height = 17
      Caption = '信用卡支付：'
      TabOrder = 5
      UIStyle = WinXP
      OnClick = cbCreditCardIncomeClick
    end
    object etCreditCardIncome: TsuiNumberEdit
      Left = 136
      Top = 222
      Width = 150
      Height = 20
      Enabled = False
      AutoSelectSigns = 0
      TabOrder = 6
      UIStyle = WinXP
      OnChange = etIncomeChange
      OnExit = etCreditCardIncomeExit
      OnKeyDown = etIncomeKeyDown
    end
    object Label6: TLabel
      Left = 294
      Top = 226
      Width = 12
      Height = 12
      Caption = '元'
      Transparent = True
    end
    object Label7: TLabel
      Left = 92
      Top = 256
      Width = 36
      Height = 12
      Caption = '卡号：'
      Transparent = True
    end
    object etCardID: TsuiEdit
      Left = 136
      Top = 252
      Width = 220
      Height = 20
      Enabled = False
      MaxLength = 24
      TabOrder = 7
      UIStyle = WinXP
      OnChange = etCardIDChange
    end
    object lbOrderMeno: TLabel
      Left = 68
      Top = 290
      Width = 60
      Height = 12
      Caption = '结账备注：'
      Transparent = True
    end
    object etMemoInfo: TsuiEdit
      Left = 136
      Top = 286
      Width = 220
      Height = 20
      MaxLength = 30
      ReadOnly = True
      TabOrder = 8
      UIStyle = WinXP
    end
    object lbReason: TLabel
      Left = 24
      Top = 314
      Width = 352
      Height = 28
      AutoSize = False
      WordWrap = True
      Transparent = True
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -12
      Font.Name = '宋体'
      ParentFont = False
    end
    inherited btOK: TsuiButton
      Left = 196
      Top = 350
      TabOrder = 9
    end
    inherited btClose: TsuiButton
      Left = 288
      Top = 350
      TabOrder = 10
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
    object atExitCac: TAction
      Caption = '退出计算'
      OnExecute = atExitCacExecute
    end
  end
end
