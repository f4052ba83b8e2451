inherited SearchCheckoutStateForm: TSearchCheckoutStateForm
  Caption = '订单状态查询'
  inherited suBaseForm: TsuiForm
    Caption = '订单状态查询'
    object R1: TsuiRadioButton
      Left = 12
      Top = 70
      Width = 96
      Height = 20
      Caption = '订单结账&1'
      Checked = True
      TabOrder = 3
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    object R2: TsuiRadioButton
      Left = 116
      Top = 70
      Width = 96
      Height = 20
      Caption = '订单退单&2'
      TabOrder = 9
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    object R4: TsuiRadioButton
      Left = 220
      Top = 70
      Width = 96
      Height = 20
      Caption = '订单免费&3'
      TabOrder = 10
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    object R3: TsuiRadioButton
      Left = 324
      Top = 70
      Width = 96
      Height = 20
      Caption = '预订取消&4'
      TabOrder = 11
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    inherited dgOrderInfo: TDBGrid
      PopupMenu = pmOrderInfo
    end
  end
  inherited AList: TActionList
    object atCheckOut: TAction
      Caption = '结账(F6)'
      Enabled = False
    end
  end
  object pmOrderInfo: TPopupMenu
    Left = 336
    Top = 120
    object miCheckOut: TMenuItem
      Action = atCheckOut
    end
  end
end
