inherited MenuNumFrom: TMenuNumFrom
  Caption = '修改数量'
  ClientHeight = 170
  ClientWidth = 300
  inherited suBaseForm: TsuiForm
    Width = 300
    Height = 170
    Caption = '修改数量'
    object lbMenuName: TLabel
      Left = 40
      Top = 50
      Width = 12
      Height = 14
      Caption = '--'
      Font.Charset = GB2312_CHARSET
      Font.Color = clNavy
      Font.Height = -14
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object Label1: TLabel
      Left = 40
      Top = 88
      Width = 36
      Height = 12
      Caption = '数量：'
      Transparent = True
    end
    object etMenuNum: TsuiNumberEdit
      Left = 82
      Top = 84
      Width = 150
      Height = 20
      Mask = '0.00'
      Value = 1
      AutoSelectSigns = 0
      TabOrder = 0
      UIStyle = WinXP
    end
    inherited btOK: TsuiButton
      Left = 118
      Top = 132
      TabOrder = 1
    end
    inherited btClose: TsuiButton
      Left = 206
      Top = 132
      TabOrder = 2
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
