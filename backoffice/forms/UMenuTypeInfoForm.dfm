inherited MenuTypeInfoForm: TMenuTypeInfoForm
  Caption = '类别'
  ClientHeight = 152
  ClientWidth = 380
  inherited suBaseForm: TsuiForm
    Width = 380
    Height = 152
    Caption = '类别'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 188
      Top = 110
      TabOrder = 6
    end
    inherited btClose: TsuiButton
      Left = 276
      Top = 110
      TabOrder = 7
    end
    object Label1: TLabel
      Left = 30
      Top = 52
      Width = 60
      Height = 12
      Caption = '类别名称：'
    end
    object etMenuTypeName: TsuiEdit
      Left = 94
      Top = 48
      Width = 200
      Height = 20
      TabOrder = 0
      UIStyle = WinXP
      MaxLength = 16
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
