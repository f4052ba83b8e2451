inherited SysPowerManageForm: TSysPowerManageForm
  Caption = '定义系统权限'
  ClientHeight = 500
  ClientWidth = 620
  OnShow = FormShow
  inherited suBaseForm: TsuiForm
    Width = 620
    Height = 500
    Caption = '定义系统权限'
    object gbGroups: TsuiGroupBox
      Left = 10
      Top = 34
      Width = 230
      Height = 410
      Caption = '权限组列表'
      TabOrder = 0
      UIStyle = WinXP
      inline PowerGroupListFrame: TPowerGroupListFrame
        Left = 8
        Top = 20
        Width = 214
        Height = 380
        TabOrder = 0
        inherited PowerGroupTree: TfcTreeView
          Width = 214
          Height = 380
          OnMouseDown = PowerGroupListFramePowerGroupTreeMouseDown
        end
      end
    end
    object gbRights: TsuiGroupBox
      Left = 250
      Top = 34
      Width = 360
      Height = 410
      Caption = '权限内容列表'
      TabOrder = 1
      UIStyle = WinXP
      inline SystemListFrame: TSystemListFrame
        Left = 8
        Top = 20
        Width = 344
        Height = 350
        TabOrder = 0
        inherited CNetTree: TfcTreeView
          Width = 344
          Height = 350
        end
      end
      object RadioButtonT: TsuiRadioButton
        Left = 16
        Top = 380
        Width = 60
        Height = 17
        Caption = '全选'
        TabOrder = 1
        UIStyle = WinXP
        OnClick = RadioButtonTClick
      end
      object RadioButtonF: TsuiRadioButton
        Left = 96
        Top = 380
        Width = 60
        Height = 17
        Caption = '清空'
        Checked = True
        TabOrder = 2
        UIStyle = WinXP
        OnClick = RadioButtonFClick
      end
    end
    object btnAdd: TsuiButton
      Left = 120
      Top = 456
      Width = 96
      Height = 27
      Caption = '增加权限组'
      TabOrder = 2
      UIStyle = WinXP
      OnClick = btnAddClick
    end
    object btnDelete: TsuiButton
      Left = 226
      Top = 456
      Width = 96
      Height = 27
      Caption = '删除权限组'
      TabOrder = 3
      UIStyle = WinXP
      OnClick = btnDeleteClick
    end
    object btnServer: TsuiButton
      Left = 332
      Top = 456
      Width = 96
      Height = 27
      Caption = '保存分配权限'
      TabOrder = 4
      UIStyle = WinXP
      OnClick = btnServerClick
    end
    object btnClose: TsuiButton
      Left = 438
      Top = 456
      Width = 96
      Height = 27
      Action = atClose
      TabOrder = 5
      UIStyle = WinXP
    end
  end
end
