inherited UserPowerAssignForm: TUserPowerAssignForm
  Caption = '系统权限分配'
  ClientHeight = 540
  ClientWidth = 640
  OnShow = FormShow
  inherited suBaseForm: TsuiForm
    Width = 640
    Height = 540
    Caption = '系统权限分配'
    object gbGroups: TsuiGroupBox
      Left = 10
      Top = 34
      Width = 200
      Height = 400
      Caption = '权限组列表'
      TabOrder = 0
      UIStyle = WinXP
      inline PowerGroupListFrame: TPowerGroupListFrame
        Left = 8
        Top = 20
        Width = 184
        Height = 370
        TabOrder = 0
        inherited PowerGroupTree: TfcTreeView
          Width = 184
          Height = 370
          OnMouseDown = PowerGroupListFramePowerGroupTreeMouseDown
        end
      end
    end
    object gbMembers: TsuiGroupBox
      Left = 220
      Top = 34
      Width = 410
      Height = 196
      Caption = '用户列表'
      TabOrder = 1
      UIStyle = WinXP
      inline PubUserListFrameT: TPubUserListFrame
        Left = 8
        Top = 20
        Width = 394
        Height = 166
        TabOrder = 0
        inherited PubUserTree: TfcTreeView
          Width = 394
          Height = 166
        end
      end
    end
    object gbFree: TsuiGroupBox
      Left = 220
      Top = 238
      Width = 410
      Height = 196
      Caption = '未分配权限的用户列表'
      TabOrder = 2
      UIStyle = WinXP
      inline PubUserListFrameF: TPubUserListFrame
        Left = 8
        Top = 20
        Width = 394
        Height = 166
        TabOrder = 0
        inherited PubUserTree: TfcTreeView
          Width = 394
          Height = 166
        end
      end
    end
    object lbHint: TLabel
      Left = 12
      Top = 444
      Width = 36
      Height = 12
      Caption = '提示：'
      Transparent = True
    end
    object lbHint1: TLabel
      Left = 24
      Top = 462
      Width = 600
      Height = 12
      Caption = '1.分配权限：先在权限列表中选择权限组，后在未分配用户列表中选择用户，单击“分配权限”。'
      Transparent = True
    end
    object lbHint2: TLabel
      Left = 24
      Top = 480
      Width = 600
      Height = 12
      Caption = '2.取消分配：先在权限列表中选择权限组，再在已分配用户列表中选择用户，单击“取消分配”。'
      Transparent = True
    end
    object btnAssign: TsuiButton
      Left = 330
      Top = 502
      Width = 96
      Height = 27
      Caption = '分配权限'
      TabOrder = 3
      UIStyle = WinXP
      OnClick = btnAssignClick
    end
    object btnCancel: TsuiButton
      Left = 430
      Top = 502
      Width = 96
      Height = 27
      Caption = '取消分配'
      TabOrder = 4
      UIStyle = WinXP
      OnClick = btnCancelClick
    end
    object btnClose: TsuiButton
      Left = 530
      Top = 502
      Width = 96
      Height = 27
      Action = atClose
      TabOrder = 5
      UIStyle = WinXP
    end
  end
end
