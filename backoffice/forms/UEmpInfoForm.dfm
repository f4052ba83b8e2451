inherited EmpInfoForm: TEmpInfoForm
  Caption = '人员信息'
  ClientHeight = 340
  ClientWidth = 380
  inherited suBaseForm: TsuiForm
    Width = 380
    Height = 340
    Caption = '人员信息'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 188
      Top = 298
      TabOrder = 10
    end
    inherited btClose: TsuiButton
      Left = 276
      Top = 298
      TabOrder = 11
    end
    object Label1: TLabel
      Left = 30
      Top = 52
      Width = 60
      Height = 12
      Caption = '员工工号：'
    end
    object etEMPID: TsuiDBEdit
      Left = 94
      Top = 48
      Width = 160
      Height = 20
      TabOrder = 0
      UIStyle = WinXP
      DataField = 'EMPID'
    end
    object Label2: TLabel
      Left = 30
      Top = 84
      Width = 60
      Height = 12
      Caption = '员工姓名：'
    end
    object etEMPName: TsuiDBEdit
      Left = 94
      Top = 80
      Width = 160
      Height = 20
      TabOrder = 1
      UIStyle = WinXP
      DataField = 'EMPName'
    end
    object Label3: TLabel
      Left = 30
      Top = 116
      Width = 60
      Height = 12
      Caption = '部门信息：'
    end
    object etDepartment: TsuiDBEdit
      Left = 94
      Top = 112
      Width = 160
      Height = 20
      TabOrder = 2
      UIStyle = WinXP
      DataField = 'Department'
    end
    object Label4: TLabel
      Left = 30
      Top = 148
      Width = 60
      Height = 12
      Caption = '员工密码：'
    end
    object etPassword: TsuiDBEdit
      Left = 94
      Top = 144
      Width = 160
      Height = 20
      TabOrder = 3
      UIStyle = WinXP
      DataField = 'Password'
      PasswordChar = '*'
    end
    object Label5: TLabel
      Left = 30
      Top = 180
      Width = 60
      Height = 12
      Caption = '员工性别：'
    end
    object etSex: TsuiDBEdit
      Left = 94
      Top = 176
      Width = 80
      Height = 20
      TabOrder = 4
      UIStyle = WinXP
      DataField = 'Sex'
    end
    object lbMale: TLabel
      Left = 204
      Top = 184
      Width = 12
      Height = 12
      Caption = '男'
      Cursor = crHandPoint
      OnClick = lbSexClick
    end
    object lbFemale: TLabel
      Left = 228
      Top = 184
      Width = 12
      Height = 12
      Caption = '女'
      Cursor = crHandPoint
      OnClick = lbSexClick
    end
    object Label6: TLabel
      Left = 30
      Top = 212
      Width = 60
      Height = 12
      Caption = '备注信息：'
    end
    object etDescript: TDBMemo
      Left = 94
      Top = 208
      Width = 250
      Height = 70
      DataField = 'Descript'
      ScrollBars = ssVertical
      TabOrder = 5
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
  end
end
