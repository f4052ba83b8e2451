inherited ExitReasonForm: TExitReasonForm
  Caption = '退菜原因'
  ClientHeight = 184
  ClientWidth = 380
  inherited suBaseForm: TsuiForm
    Width = 380
    Height = 184
    Caption = '退菜原因'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 188
      Top = 142
      TabOrder = 7
    end
    inherited btClose: TsuiButton
      Left = 276
      Top = 142
      TabOrder = 8
    end
    object Label1: TLabel
      Left = 30
      Top = 52
      Width = 60
      Height = 12
      Caption = '退菜原因：'
    end
    object etExitOrderName16: TsuiDBEdit
      Left = 94
      Top = 48
      Width = 200
      Height = 20
      TabOrder = 0
      UIStyle = WinXP
      DataField = 'ExitOrderName16'
      OnChange = etExitOrderName16Change
    end
    object Label2: TLabel
      Left = 30
      Top = 84
      Width = 60
      Height = 12
      Caption = '名称缩写：'
    end
    object etExitOrderName10: TsuiDBEdit
      Left = 94
      Top = 80
      Width = 200
      Height = 20
      TabOrder = 1
      UIStyle = WinXP
      DataField = 'ExitOrderName10'
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
