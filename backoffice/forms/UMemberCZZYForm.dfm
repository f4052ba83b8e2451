inherited MemberCZZYForm: TMemberCZZYForm
  Caption = '会员卡充值'
  ClientHeight = 276
  ClientWidth = 400
  inherited suBaseForm: TsuiForm
    Width = 400
    Height = 276
    Caption = '会员卡充值'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 208
      Top = 234
      TabOrder = 4
    end
    inherited btClose: TsuiButton
      Left = 296
      Top = 234
      TabOrder = 5
    end
    object Label1: TLabel
      Left = 36
      Top = 48
      Width = 60
      Height = 12
      Caption = '会员编号：'
    end
    object etMemberCode: TsuiEdit
      Left = 100
      Top = 44
      Width = 150
      Height = 20
      Enabled = False
      TabOrder = 6
      Text = '--------'
      UIStyle = WinXP
    end
    object btReadCard: TsuiButton
      Left = 262
      Top = 40
      Width = 90
      Height = 27
      Action = atReadCard
      TabOrder = 0
      UIStyle = WinXP
    end
    object Label2: TLabel
      Left = 36
      Top = 80
      Width = 60
      Height = 12
      Caption = '会员名称：'
    end
    object etMemberName: TsuiEdit
      Left = 100
      Top = 76
      Width = 150
      Height = 20
      Enabled = False
      TabOrder = 7
      Text = '普通宾客'
      UIStyle = WinXP
    end
    object lbMemberTypeName: TLabel
      Left = 262
      Top = 80
      Width = 48
      Height = 12
      Caption = '普通会员'
    end
    object Label3: TLabel
      Left = 36
      Top = 112
      Width = 60
      Height = 12
      Caption = '可用金额：'
    end
    object suiCurStoreMoney: TsuiNumberEdit
      Left = 100
      Top = 108
      Width = 150
      Height = 20
      Enabled = False
      TabOrder = 8
      UIStyle = WinXP
    end
    object Label15: TLabel
      Left = 36
      Top = 144
      Width = 60
      Height = 12
      Caption = '充值金额：'
    end
    object suiStoreMoney: TsuiNumberEdit
      Left = 100
      Top = 140
      Width = 150
      Height = 20
      MaxLength = 16
      AutoSelectSigns = 0
      TabOrder = 1
      UIStyle = WinXP
    end
    object Label4: TLabel
      Left = 60
      Top = 176
      Width = 36
      Height = 12
      Caption = '常用:'
    end
    object lb100: TLabel
      Left = 100
      Top = 176
      Width = 30
      Height = 12
      Cursor = crHandPoint
      Caption = '100元'
      Font.Charset = GB2312_CHARSET
      Font.Color = clBlue
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = lb100Click
    end
    object lb200: TLabel
      Left = 144
      Top = 176
      Width = 30
      Height = 12
      Cursor = crHandPoint
      Caption = '200元'
      Font.Charset = GB2312_CHARSET
      Font.Color = clBlue
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = lb200Click
    end
    object lb500: TLabel
      Left = 188
      Top = 176
      Width = 30
      Height = 12
      Cursor = crHandPoint
      Caption = '500元'
      Font.Charset = GB2312_CHARSET
      Font.Color = clBlue
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = lb500Click
    end
    object lb1000: TLabel
      Left = 232
      Top = 176
      Width = 36
      Height = 12
      Cursor = crHandPoint
      Caption = '1000元'
      Font.Charset = GB2312_CHARSET
      Font.Color = clBlue
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = lb1000Click
    end
    object cbPrintOrder: TsuiCheckBox
      Left = 100
      Top = 206
      Width = 90
      Height = 17
      Caption = '打印小票'
      Checked = True
      State = cbChecked
      TabOrder = 2
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '充值(F5)'
      OnExecute = atOKExecute
    end
    object atReadCard: TAction
      Caption = '读卡(F3)'
      ShortCut = 114
      OnExecute = atReadCardExecute
    end
  end
end
