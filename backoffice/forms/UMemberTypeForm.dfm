inherited MemberTypeForm: TMemberTypeForm
  Caption = '会员等级'
  ClientHeight = 260
  ClientWidth = 360
  inherited suBaseForm: TsuiForm
    Width = 360
    Height = 260
    Caption = '会员等级'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    inherited btOK: TsuiButton
      Left = 168
      Top = 218
      TabOrder = 4
    end
    inherited btClose: TsuiButton
      Left = 256
      Top = 218
      TabOrder = 5
    end
    object Label1: TLabel
      Left = 40
      Top = 48
      Width = 48
      Height = 12
      Caption = '等级编号'
    end
    object etMemTypeID: TsuiEdit
      Left = 100
      Top = 44
      Width = 150
      Height = 20
      MaxLength = 6
      TabOrder = 0
      UIStyle = WinXP
    end
    object Label2: TLabel
      Left = 40
      Top = 80
      Width = 48
      Height = 12
      Caption = '会员等级'
    end
    object etMemTypeName: TsuiEdit
      Left = 100
      Top = 76
      Width = 150
      Height = 20
      MaxLength = 12
      TabOrder = 1
      UIStyle = WinXP
    end
    object Label3: TLabel
      Left = 40
      Top = 112
      Width = 48
      Height = 12
      Caption = '初始积分'
    end
    object spInitCurPaySum: TsuiSpinEdit
      Left = 100
      Top = 108
      Width = 150
      Height = 20
      MaxValue = 1000000
      TabOrder = 2
      UIStyle = WinXP
    end
    object Label4: TLabel
      Left = 40
      Top = 144
      Width = 48
      Height = 12
      Caption = '打折比率'
    end
    object neMemDiscount: TsuiNumberEdit
      Left = 100
      Top = 140
      Width = 150
      Height = 20
      AutoSelectSigns = 0
      Mask = '0.00##'
      TabOrder = 3
      Text = '1.00'
      UIStyle = WinXP
      OnDblClick = neMemDiscountDblClick
    end
    object lb88: TLabel
      Left = 260
      Top = 144
      Width = 24
      Height = 12
      Cursor = crHandPoint
      Caption = '88折'
      Font.Charset = GB2312_CHARSET
      Font.Color = clBlue
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = lb88Click
    end
    object lb99: TLabel
      Left = 290
      Top = 144
      Width = 24
      Height = 12
      Cursor = crHandPoint
      Caption = '99折'
      Font.Charset = GB2312_CHARSET
      Font.Color = clBlue
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = lb99Click
    end
    object lb90: TLabel
      Left = 320
      Top = 144
      Width = 24
      Height = 12
      Cursor = crHandPoint
      Caption = '90折'
      Font.Charset = GB2312_CHARSET
      Font.Color = clBlue
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = lb90Click
    end
    object Label5: TLabel
      Left = 100
      Top = 172
      Width = 114
      Height = 12
      Caption = '注：0.99是99折.'
      Font.Charset = GB2312_CHARSET
      Font.Color = clRed
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = []
      ParentFont = False
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      OnExecute = atOKExecute
    end
    object atReadCard: TAction
      Caption = '读卡(F3)'
      ShortCut = 114
    end
  end
end
