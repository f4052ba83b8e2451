inherited LockSysForm: TLockSysForm
  Caption = '锁定系统'
  ClientHeight = 150
  ClientWidth = 330
  OnCloseQuery = FormCloseQuery
  inherited suBaseForm: TsuiForm
    Width = 330
    Height = 150
    Caption = '锁定系统'
    UIStyle = Protein
    Color = 10092543
    object lbLockPass: TLabel
      Left = 36
      Top = 62
      Width = 60
      Height = 12
      Caption = '解锁密码：'
      Transparent = True
    end
    object etLockPass: TsuiEdit
      Left = 102
      Top = 58
      Width = 180
      Height = 20
      PasswordChar = '*'
      TabOrder = 0
      UIStyle = Protein
    end
    object btUnlock: TsuiButton
      Left = 202
      Top = 104
      Width = 80
      Height = 27
      Action = atClose
      Caption = '解锁(F4)'
      TabOrder = 1
      UIStyle = Protein
    end
  end
  inherited AList: TActionList
    inherited atClose: TAction
      Caption = '解锁(F4)'
    end
  end
end
