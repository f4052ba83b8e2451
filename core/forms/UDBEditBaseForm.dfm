inherited DBEditBaseForm: TDBEditBaseForm
  Caption = 'DBEditBaseForm'
  inherited suBaseForm: TsuiForm
    Caption = 'DBEditBaseForm'
    object btOK: TsuiButton
      Left = 216
      Top = 260
      Width = 80
      Height = 27
      Action = atOK
      Anchors = [akRight, akBottom]
      Caption = '确定(F5)'
      TabOrder = 0
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 304
      Top = 260
      Width = 80
      Height = 27
      Action = atClose
      Anchors = [akRight, akBottom]
      Caption = '关闭(F4)'
      TabOrder = 1
      UIStyle = WinXP
    end
  end
end
