inherited MenuInfoEasyForm: TMenuInfoEasyForm
  Caption = '菜品信息'
  ClientHeight = 350
  ClientWidth = 440
  inherited suBaseForm: TsuiForm
    Width = 440
    Height = 350
    Caption = '菜品信息'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 248
      Top = 308
      TabOrder = 9
    end
    inherited btClose: TsuiButton
      Left = 336
      Top = 308
      TabOrder = 10
    end
    object Label1: TLabel
      Left = 30
      Top = 48
      Width = 60
      Height = 12
      Caption = '菜品类别：'
    end
    inline frMenuTypeList: TMenuTypeListFrame
      Left = 96
      Top = 44
      Width = 180
      Height = 24
      TabOrder = 0
      inherited cbMenuTypeList: TsuiComboBox
        Width = 180
      end
    end
    object Label2: TLabel
      Left = 30
      Top = 80
      Width = 60
      Height = 12
      Caption = '菜品编号：'
    end
    object etMenuID: TsuiNumberEdit
      Left = 96
      Top = 76
      Width = 120
      Height = 20
      AutoSelectSigns = 0
      TabOrder = 1
      UIStyle = WinXP
      MaxLength = 6
      Mask = '0'
      ReadOnly = True
    end
    object etStoredMenuID: TsuiEdit
      Left = 96
      Top = 76
      Width = 120
      Height = 20
      Enabled = False
      ReadOnly = True
      TabOrder = 11
      TabStop = False
      UIStyle = WinXP
      Visible = False
    end
    object cbAutoMenuID: TsuiCheckBox
      Left = 228
      Top = 78
      Width = 60
      Height = 17
      Caption = '自动'
      Checked = True
      State = cbChecked
      TabOrder = 2
      UIStyle = WinXP
      OnClick = cbAutoMenuIDClick
    end
    object Label3: TLabel
      Left = 30
      Top = 112
      Width = 60
      Height = 12
      Caption = '菜品名称：'
    end
    object etMenuName30: TsuiEdit
      Left = 96
      Top = 108
      Width = 240
      Height = 20
      TabOrder = 3
      UIStyle = WinXP
      MaxLength = 16
      OnChange = etMenuName30Change
    end
    object Label4: TLabel
      Left = 30
      Top = 144
      Width = 60
      Height = 12
      Caption = '拼音缩写：'
    end
    object etMenuName10: TsuiEdit
      Left = 96
      Top = 140
      Width = 240
      Height = 20
      TabOrder = 4
      UIStyle = WinXP
      MaxLength = 30
    end
    object Label5: TLabel
      Left = 30
      Top = 176
      Width = 60
      Height = 12
      Caption = '菜品单位：'
    end
    object etUnit1: TsuiEdit
      Left = 96
      Top = 172
      Width = 80
      Height = 20
      TabOrder = 5
      UIStyle = WinXP
      MaxLength = 6
      OnChange = etUnit1Change
    end
    object Label6: TLabel
      Left = 96
      Top = 204
      Width = 36
      Height = 12
      Caption = '常用：'
    end
    object lbUnit1: TLabel
      Left = 140
      Top = 204
      Width = 12
      Height = 12
      Caption = '斤'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit2: TLabel
      Left = 168
      Top = 204
      Width = 12
      Height = 12
      Caption = '两'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit3: TLabel
      Left = 196
      Top = 204
      Width = 12
      Height = 12
      Caption = '例'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit4: TLabel
      Left = 224
      Top = 204
      Width = 12
      Height = 12
      Caption = '份'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit5: TLabel
      Left = 252
      Top = 204
      Width = 12
      Height = 12
      Caption = '瓶'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit6: TLabel
      Left = 280
      Top = 204
      Width = 12
      Height = 12
      Caption = '盒'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit7: TLabel
      Left = 308
      Top = 204
      Width = 12
      Height = 12
      Caption = '壶'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit8: TLabel
      Left = 336
      Top = 204
      Width = 12
      Height = 12
      Caption = '个'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit9: TLabel
      Left = 140
      Top = 226
      Width = 12
      Height = 12
      Caption = '只'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit10: TLabel
      Left = 168
      Top = 226
      Width = 12
      Height = 12
      Caption = '支'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit11: TLabel
      Left = 196
      Top = 226
      Width = 12
      Height = 12
      Caption = '盅'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit12: TLabel
      Left = 224
      Top = 226
      Width = 12
      Height = 12
      Caption = '杯'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit13: TLabel
      Left = 252
      Top = 226
      Width = 12
      Height = 12
      Caption = '碗'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit14: TLabel
      Left = 280
      Top = 226
      Width = 12
      Height = 12
      Caption = '盘'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit15: TLabel
      Left = 308
      Top = 226
      Width = 12
      Height = 12
      Caption = '条'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object lbUnit16: TLabel
      Left = 336
      Top = 226
      Width = 12
      Height = 12
      Caption = '串'
      Cursor = crHandPoint
      OnClick = lbUnitClick
    end
    object Label7: TLabel
      Left = 30
      Top = 256
      Width = 60
      Height = 12
      Caption = '菜品价格：'
    end
    object etPrice1: TsuiNumberEdit
      Left = 96
      Top = 252
      Width = 120
      Height = 20
      AutoSelectSigns = 0
      TabOrder = 6
      UIStyle = WinXP
      Value = 1
    end
    object cbAllowPriceChangeFlag: TsuiCheckBox
      Left = 96
      Top = 284
      Width = 110
      Height = 17
      Caption = '允许修改价格'
      TabOrder = 7
      UIStyle = WinXP
    end
    object cbInputModel: TsuiCheckBox
      Left = 216
      Top = 284
      Width = 150
      Height = 17
      Caption = '允许修改份数(只数)'
      TabOrder = 8
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
