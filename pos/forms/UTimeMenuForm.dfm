inherited TimeMenuForm: TTimeMenuForm
  Caption = '时价商品'
  ClientHeight = 250
  ClientWidth = 400
  inherited suBaseForm: TsuiForm
    Width = 400
    Height = 250
    Caption = '时价商品'
    object Label1: TLabel
      Left = 24
      Top = 50
      Width = 60
      Height = 12
      Caption = '商品名称：'
      Transparent = True
    end
    object etMenuName: TsuiEdit
      Left = 90
      Top = 46
      Width = 210
      Height = 20
      Color = clBtnFace
      ReadOnly = True
      TabOrder = 5
      TabStop = False
      UIStyle = WinXP
    end
    object Label2: TLabel
      Left = 24
      Top = 78
      Width = 60
      Height = 12
      Caption = '商品价格：'
      Transparent = True
    end
    object etTimePrice: TsuiNumberEdit
      Left = 90
      Top = 74
      Width = 120
      Height = 20
      Mask = '0.00'
      AutoSelectSigns = 0
      TabOrder = 0
      UIStyle = WinXP
      OnKeyDown = etTimePriceKeyDown
    end
    object Label3: TLabel
      Left = 24
      Top = 106
      Width = 60
      Height = 12
      Caption = '消费数量：'
      Transparent = True
    end
    object etMenuNum: TsuiNumberEdit
      Left = 90
      Top = 102
      Width = 120
      Height = 20
      Mask = '0.00'
      AutoSelectSigns = 0
      TabOrder = 1
      UIStyle = WinXP
    end
    object Label4: TLabel
      Left = 24
      Top = 134
      Width = 60
      Height = 12
      Caption = '备注信息：'
      Transparent = True
    end
    inline MenoFr: TMenoInfoFrame
      Left = 90
      Top = 130
      Width = 210
      Height = 52
      TabOrder = 2
      inherited cbMemoInfo: TsuiComboBox
        Width = 210
      end
      inherited etMemoInfo: TsuiEdit
        Width = 210
      end
    end
    object btClear: TsuiButton
      Left = 308
      Top = 156
      Width = 64
      Height = 25
      Caption = '清空'
      TabOrder = 6
      TabStop = False
      UIStyle = WinXP
    end
    inherited btOK: TsuiButton
      Left = 218
      Top = 212
      TabOrder = 3
    end
    inherited btClose: TsuiButton
      Left = 306
      Top = 212
      TabOrder = 4
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
