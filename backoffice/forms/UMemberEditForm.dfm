inherited MemberEditForm: TMemberEditForm
  Caption = '会员信息'
  ClientHeight = 372
  ClientWidth = 510
  OnCreate = FormCreate
  OnShow = FormShow
  inherited suBaseForm: TsuiForm
    Width = 510
    Height = 372
    Caption = '会员信息'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 318
      Top = 330
      TabOrder = 20
    end
    inherited btClose: TsuiButton
      Left = 406
      Top = 330
      TabOrder = 21
    end
    object Label1: TLabel
      Left = 20
      Top = 48
      Width = 60
      Height = 12
      Caption = '会员编号：'
    end
    object etMemberCode: TsuiDBEdit
      Left = 84
      Top = 44
      Width = 150
      Height = 20
      DataField = 'MemberCode'
      TabOrder = 0
      UIStyle = WinXP
    end
    object btReadCard: TsuiButton
      Left = 338
      Top = 41
      Width = 90
      Height = 26
      Action = atReadCard
      TabOrder = 1
      UIStyle = WinXP
    end
    object Label2: TLabel
      Left = 20
      Top = 80
      Width = 60
      Height = 12
      Caption = '会员名称：'
    end
    object etMemberName: TsuiDBEdit
      Left = 84
      Top = 76
      Width = 150
      Height = 20
      DataField = 'MemberName'
      TabOrder = 2
      UIStyle = WinXP
    end
    object Label3: TLabel
      Left = 20
      Top = 112
      Width = 60
      Height = 12
      Caption = '移动电话：'
    end
    object etMobilePhone: TsuiDBEdit
      Left = 84
      Top = 108
      Width = 150
      Height = 20
      DataField = 'MobilePhone'
      TabOrder = 3
      UIStyle = WinXP
    end
    object Label4: TLabel
      Left = 20
      Top = 144
      Width = 60
      Height = 12
      Caption = '会员性别：'
    end
    object cbMemberSex: TsuiComboBox
      Left = 84
      Top = 140
      Width = 150
      Height = 20
      Style = csDropDownList
      ItemHeight = 12
      ItemIndex = 0
      TabOrder = 4
      Text = '男'
      UIStyle = WinXP
      Items.Strings = (
        '男'
        '女')
    end
    object Label5: TLabel
      Left = 20
      Top = 176
      Width = 60
      Height = 12
      Caption = '登记时间：'
    end
    object dtBookInDate: TDateTimePicker
      Left = 84
      Top = 172
      Width = 150
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 5
    end
    object Label6: TLabel
      Left = 20
      Top = 208
      Width = 60
      Height = 12
      Caption = '会员生日：'
    end
    object dtMemBirthday: TDateTimePicker
      Left = 84
      Top = 204
      Width = 150
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 6
    end
    object Label7: TLabel
      Left = 274
      Top = 80
      Width = 60
      Height = 12
      Caption = '当前积分：'
    end
    object etCurPaySum: TsuiDBEdit
      Left = 338
      Top = 76
      Width = 150
      Height = 20
      DataField = 'CurPaySum'
      TabOrder = 7
      UIStyle = WinXP
    end
    object Label8: TLabel
      Left = 274
      Top = 112
      Width = 60
      Height = 12
      Caption = '会员电话：'
    end
    object etMemberTel: TsuiDBEdit
      Left = 338
      Top = 108
      Width = 150
      Height = 20
      DataField = 'MemberTel'
      TabOrder = 8
      UIStyle = WinXP
    end
    object Label9: TLabel
      Left = 274
      Top = 144
      Width = 60
      Height = 12
      Caption = '有效时间：'
    end
    object dtValidDate: TDateTimePicker
      Left = 338
      Top = 140
      Width = 150
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 9
    end
    object Label10: TLabel
      Left = 274
      Top = 176
      Width = 60
      Height = 12
      Caption = '用户状态：'
    end
    object cbUserState: TsuiComboBox
      Left = 338
      Top = 172
      Width = 150
      Height = 20
      Style = csDropDownList
      ItemHeight = 12
      ItemIndex = 0
      TabOrder = 10
      Text = '使用'
      UIStyle = WinXP
      Items.Strings = (
        '使用'
        '停用')
    end
    object Label11: TLabel
      Left = 20
      Top = 240
      Width = 60
      Height = 12
      Caption = '会员备注：'
    end
    object mmRemark: TsuiDBMemo
      Left = 84
      Top = 236
      Width = 404
      Height = 44
      DataField = 'Remark'
      TabOrder = 11
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
    object atReadCard: TAction
      Caption = '读卡(F3)'
      ShortCut = 114
      OnExecute = atReadCardExecute
    end
  end
end
