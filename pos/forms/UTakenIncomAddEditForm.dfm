inherited TakenIncomAddEditForm: TTakenIncomAddEditForm
  Caption = '代金劵信息'
  ClientHeight = 240
  ClientWidth = 360
  inherited suBaseForm: TsuiForm
    Width = 360
    Height = 240
    Caption = '代金劵信息'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 168
      Top = 198
      TabOrder = 6
    end
    inherited btClose: TsuiButton
      Left = 256
      Top = 198
      TabOrder = 7
    end
    object Label1: TLabel
      Left = 30
      Top = 48
      Width = 72
      Height = 12
      Caption = '代金劵编号：'
    end
    object etTokenIncomeID: TsuiNumberEdit
      Left = 108
      Top = 44
      Width = 130
      Height = 20
      MaxLength = 6
      AutoSelectSigns = 0
      TabOrder = 0
      UIStyle = WinXP
      Mask = '0'
    end
    object cbAutoCode: TsuiCheckBox
      Left = 250
      Top = 46
      Width = 60
      Height = 17
      Caption = '自动'
      Checked = True
      State = cbChecked
      TabOrder = 1
      UIStyle = WinXP
      OnClick = cbAutoCodeClick
    end
    object Label2: TLabel
      Left = 30
      Top = 80
      Width = 72
      Height = 12
      Caption = '代金劵面值：'
    end
    object etTokenIncome: TsuiNumberEdit
      Left = 108
      Top = 76
      Width = 130
      Height = 20
      AutoSelectSigns = 0
      TabOrder = 2
      UIStyle = WinXP
      Value = 1
    end
    object Label3: TLabel
      Left = 42
      Top = 112
      Width = 60
      Height = 12
      Caption = '发放时间：'
    end
    object dtRelDateTime: TDateTimePicker
      Left = 108
      Top = 108
      Width = 130
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 3
    end
    object Label4: TLabel
      Left = 42
      Top = 144
      Width = 60
      Height = 12
      Caption = '是否有效：'
    end
    object cbTokenIncomeState: TsuiComboBox
      Left = 108
      Top = 140
      Width = 130
      Height = 20
      Style = csDropDownList
      ItemHeight = 12
      ItemIndex = 0
      TabOrder = 4
      Text = '有效'
      UIStyle = WinXP
      Items.Strings = (
        '有效'
        '无效')
    end
    object Label5: TLabel
      Left = 30
      Top = 176
      Width = 72
      Height = 12
      Caption = '代金劵说明：'
    end
    object etRemarks: TsuiEdit
      Left = 108
      Top = 172
      Width = 220
      Height = 20
      MaxLength = 50
      TabOrder = 5
      Text = '*'
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
