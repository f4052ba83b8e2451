inherited OtherNumForm: TOtherNumForm
  Caption = '输入份数'
  ClientHeight = 150
  ClientWidth = 300
  inherited suBaseForm: TsuiForm
    Width = 300
    Height = 150
    Caption = '输入份数'
    object Label1: TLabel
      Left = 40
      Top = 62
      Width = 36
      Height = 12
      Caption = '份数：'
      Transparent = True
    end
    object etOtherNum: TsuiNumberEdit
      Left = 82
      Top = 58
      Width = 150
      Height = 20
      Mask = '0'
      Value = 1
      AutoSelectSigns = 0
      TabOrder = 0
      UIStyle = WinXP
    end
    inherited btOK: TsuiButton
      Left = 118
      Top = 112
      TabOrder = 1
    end
    inherited btClose: TsuiButton
      Left = 206
      Top = 112
      TabOrder = 2
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
