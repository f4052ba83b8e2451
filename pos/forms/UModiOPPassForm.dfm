inherited ModiOPPassForm: TModiOPPassForm
  Caption = '修改当班操作员密码'
  ClientHeight = 236
  ClientWidth = 330
  inherited suBaseForm: TsuiForm
    Width = 330
    Height = 236
    Caption = '修改当班操作员密码'
    object Label1: TLabel
      Left = 30
      Top = 50
      Width = 60
      Height = 12
      Caption = '用户名称：'
      Transparent = True
    end
    object Label2: TLabel
      Left = 42
      Top = 82
      Width = 48
      Height = 12
      Caption = '旧密码：'
      Transparent = True
    end
    object Label3: TLabel
      Left = 42
      Top = 114
      Width = 48
      Height = 12
      Caption = '新密码：'
      Transparent = True
    end
    object Label4: TLabel
      Left = 18
      Top = 146
      Width = 72
      Height = 12
      Caption = '验证新密码：'
      Transparent = True
    end
    object etUserName: TsuiEdit
      Left = 96
      Top = 46
      Width = 190
      Height = 20
      Enabled = False
      ReadOnly = True
      TabOrder = 0
      UIStyle = WinXP
    end
    object etOldUserPass: TsuiEdit
      Left = 96
      Top = 78
      Width = 190
      Height = 20
      PasswordChar = '*'
      TabOrder = 1
      UIStyle = WinXP
    end
    object etUserPass: TsuiEdit
      Left = 96
      Top = 110
      Width = 190
      Height = 20
      PasswordChar = '*'
      TabOrder = 2
      UIStyle = WinXP
    end
    object etCheckNewPass: TsuiEdit
      Left = 96
      Top = 142
      Width = 190
      Height = 20
      PasswordChar = '*'
      TabOrder = 3
      UIStyle = WinXP
    end
    inherited btOK: TsuiButton
      Left = 124
      Top = 190
      TabOrder = 4
    end
    inherited btClose: TsuiButton
      Left = 212
      Top = 190
      TabOrder = 5
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
