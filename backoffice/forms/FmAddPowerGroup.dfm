inherited AddPowerGroupForm: TAddPowerGroupForm
  Caption = '增加权限组'
  ClientHeight = 184
  ClientWidth = 360
  OnShow = FormShow
  inherited suBaseForm: TsuiForm
    Width = 360
    Height = 184
    Caption = '增加权限组'
    object lbID: TLabel
      Left = 30
      Top = 56
      Width = 84
      Height = 12
      Caption = '权限组编号：'
      Transparent = True
    end
    object lbName: TLabel
      Left = 30
      Top = 92
      Width = 84
      Height = 12
      Caption = '权限组名称：'
      Transparent = True
    end
    object EditPowerGroupID: TsuiEdit
      Left = 118
      Top = 54
      Width = 200
      Height = 20
      MaxLength = 16
      TabOrder = 0
      UIStyle = WinXP
    end
    object EditPowerGroupName: TsuiEdit
      Left = 118
      Top = 90
      Width = 200
      Height = 20
      MaxLength = 32
      TabOrder = 1
      UIStyle = WinXP
    end
    object btnAdd: TsuiButton
      Left = 62
      Top = 148
      Width = 80
      Height = 27
      Caption = '新增'
      TabOrder = 2
      UIStyle = WinXP
      Enabled = False
      OnClick = btnAddClick
    end
    object btnSave: TsuiButton
      Left = 150
      Top = 148
      Width = 80
      Height = 27
      Caption = '保存'
      TabOrder = 3
      UIStyle = WinXP
      OnClick = btnSaveClick
    end
    object btnClose: TsuiButton
      Left = 238
      Top = 148
      Width = 80
      Height = 27
      Action = atClose
      TabOrder = 4
      UIStyle = WinXP
    end
  end
end
