inherited OthCheckOutForm: TOthCheckOutForm
  Caption = '订单结账'
  ClientHeight = 398
  ClientWidth = 430
  BorderIcons = [biSystemMenu]
  inherited suBaseForm: TsuiForm
    Width = 430
    Height = 398
    Caption = '订单结账'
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
      Caption = '订单编号：'
      Transparent = True
    end
    object lbOrderID: TLabel
      Left = 124
      Top = 50
      Width = 120
      Height = 12
      Caption = '--'
      Transparent = True
    end
    object Label2: TLabel
      Left = 44
      Top = 76
      Width = 60
      Height = 12
      Caption = '消费金额：'
      Transparent = True
    end
    object lbSumARTotal: TLabel
      Left = 124
      Top = 76
      Width = 24
      Height = 12
      Caption = '0.00'
      Transparent = True
    end
    object Label3: TLabel
      Left = 44
      Top = 102
      Width = 60
      Height = 12
      Caption = '应收金额：'
      Transparent = True
    end
    object lbAR: TLabel
      Left = 124
      Top = 102
      Width = 24
      Height = 12
      Caption = '0.00'
      Transparent = True
    end
    object Label4: TLabel
      Left = 44
      Top = 130
      Width = 60
      Height = 12
      Caption = '折后金额：'
      Transparent = True
    end
    object lbDiscountPaidUpM: TLabel
      Left = 124
      Top = 126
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
    object Label5: TLabel
      Left = 44
      Top = 163
      Width = 60
      Height = 12
      Caption = '实际支付：'
      Transparent = True
    end
    object etCusPayment: TsuiNumberEdit
      Left = 124
      Top = 157
      Width = 150
      Height = 24
      Font.Charset = GB2312_CHARSET
      Font.Color = clWindowText
      Font.Height = -16
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      AutoSelectSigns = 0
      TabOrder = 0
      UIStyle = WinXP
      OnChange = etCusPaymentChange
    end
    object Label7: TLabel
      Left = 282
      Top = 163
      Width = 12
      Height = 12
      Caption = '元'
      Transparent = True
    end
    object Label6: TLabel
      Left = 68
      Top = 196
      Width = 36
      Height = 12
      Caption = '找零：'
      Transparent = True
    end
    object lbOldChange: TLabel
      Left = 124
      Top = 192
      Width = 40
      Height = 19
      Caption = '0.00'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -19
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object lbOrderMeno: TLabel
      Left = 44
      Top = 228
      Width = 60
      Height = 12
      Caption = '订单备注：'
      Transparent = True
    end
    object etMemoInfo: TsuiEdit
      Left = 124
      Top = 223
      Width = 250
      Height = 20
      MaxLength = 30
      ReadOnly = True
      TabOrder = 1
      Text = '快速开单窗口'
      UIStyle = WinXP
    end
    object cbPrintOrder: TsuiCheckBox
      Left = 44
      Top = 262
      Width = 81
      Height = 17
      Caption = '打印账单'
      Checked = True
      State = cbChecked
      TabOrder = 2
      UIStyle = WinXP
      OnClick = cbPrintOrderClick
    end
    object cbMakeInvoice: TsuiCheckBox
      Left = 164
      Top = 262
      Width = 81
      Height = 17
      Caption = '开具发票'
      TabOrder = 3
      UIStyle = WinXP
      OnClick = cbMakeInvoiceClick
    end
    object cbGZ: TsuiCheckBox
      Left = 44
      Top = 292
      Width = 81
      Height = 17
      Caption = '订单挂账'
      TabOrder = 4
      UIStyle = WinXP
      OnClick = cbGZClick
    end
    object cbMF: TsuiCheckBox
      Left = 164
      Top = 292
      Width = 81
      Height = 17
      Caption = '订单免费'
      TabOrder = 5
      UIStyle = WinXP
      OnClick = cbMFClick
    end
    object cbTD: TsuiCheckBox
      Left = 284
      Top = 292
      Width = 81
      Height = 17
      Caption = '订单退单'
      TabOrder = 6
      UIStyle = WinXP
      OnClick = cbTDClick
    end
    object btUnionCheckout: TsuiButton
      Left = 30
      Top = 340
      Width = 100
      Height = 27
      Action = atUnionCheckout
      Anchors = [akLeft, akBottom]
      Caption = '联合结账(F9)'
      TabOrder = 7
      UIStyle = WinXP
    end
    object btOK: TsuiButton
      Left = 222
      Top = 340
      Width = 84
      Height = 27
      Action = atOK
      Anchors = [akRight, akBottom]
      Caption = '结账(F5)'
      TabOrder = 8
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 314
      Top = 340
      Width = 84
      Height = 27
      Action = atClose
      Anchors = [akRight, akBottom]
      Caption = '关闭(F4)'
      TabOrder = 9
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '结账(F5)'
      OnExecute = atOKExecute
    end
    object atUnionCheckout: TAction
      Caption = '联合结账(F9)'
      ShortCut = 120
      OnExecute = atUnionCheckoutExecute
    end
    object atrDiscount: TAction
      Caption = '打折'
    end
    object atCheckOutModeCtr: TAction
      Caption = '结账方式控制'
    end
    object atCheckPreferential: TAction
      Caption = '签单优惠'
    end
  end
end
