inherited MemoInfoForm: TMemoInfoForm
  Caption = '菜品备注'
  ClientHeight = 184
  ClientWidth = 380
  inherited suBaseForm: TsuiForm
    Width = 380
    Height = 184
    Caption = '菜品备注'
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
      Caption = '备注名称：'
    end
    object etAdditionalName20: TsuiDBEdit
      Left = 94
      Top = 48
      Width = 200
      Height = 20
      TabOrder = 0
      UIStyle = WinXP
      DataField = 'AdditionalName20'
      MaxLength = 20
      OnChange = etAdditionalName20Change
    end
    object Label2: TLabel
      Left = 30
      Top = 84
      Width = 60
      Height = 12
      Caption = '拼音缩写：'
    end
    object etAdditionalName10: TsuiDBEdit
      Left = 94
      Top = 80
      Width = 200
      Height = 20
      TabOrder = 1
      UIStyle = WinXP
      DataField = 'AdditionalName10'
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
