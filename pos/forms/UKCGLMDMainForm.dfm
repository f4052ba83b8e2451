inherited KCGLMDMainForm: TKCGLMDMainForm
  inherited plToolBarBase: TPanel
    object btTempOrderAppend: TsuiButton
      Left = 620
      Top = 7
      Width = 96
      Height = 30
      Action = atTempOrderAppendBase
      TabOrder = 6
      TabStop = False
      UIStyle = WinXP
    end
    object btGZCheckout: TsuiButton
      Left = 722
      Top = 7
      Width = 96
      Height = 30
      Action = atGZCheckoutBase
      TabOrder = 7
      TabStop = False
      UIStyle = WinXP
    end
    object btMemberInfo: TsuiButton
      Left = 824
      Top = 7
      Width = 96
      Height = 30
      Action = atMemberInfoBase
      TabOrder = 8
      TabStop = False
      UIStyle = WinXP
    end
  end
  inherited scBase: TsuiSideChannel
    inherited pgLeftBase: TsuiPageControl
      inherited tsStatusBase: TsuiTabSheet
        Caption = '暂挂单'
        object dbgTempOrderAppend: TwwDBGrid
          Left = 0
          Top = 0
          Width = 232
          Height = 540
          Align = alClient
          Hint = '双击调用持单订单！'
          Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection]
          ReadOnly = True
          ShowHint = True
          TabOrder = 0
          TabStop = False
          OnDblClick = dbgTempOrderAppendDblClick
          UseTFields = False
          Selected.Strings = (
            'OrderID'#9'15'#9'订单编号'#9'F'
            'COEMPName'#9'9'#9'开单人员'#9'F'
            'FrontID'#9'4'#9'机号'#9'F')
        end
      end
    end
  end
  inherited plMainBase: TPanel
    object plOrderTop: TPanel
      Left = 0
      Top = 0
      Width = 776
      Height = 66
      Align = alTop
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 0
        object Label1: TLabel
          Left = 8
          Top = 10
          Width = 60
          Height = 12
          Caption = '订单编号：'
          Transparent = True
        end
        object lbOrderID: TLabel
          Left = 68
          Top = 8
          Width = 84
          Height = 12
          Caption = 'KC000000000000'
          Transparent = True
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -14
          Font.Name = '宋体'
          Font.Style = [fsBold]
          ParentFont = False
        end
        object Label2: TLabel
          Left = 216
          Top = 10
          Width = 60
          Height = 12
          Caption = '订单备注：'
          Transparent = True
        end
        object etOrderMeno: TsuiEdit
          Left = 276
          Top = 6
          Width = 170
          Height = 20
          MaxLength = 50
          TabOrder = 0
          Text = '送1号桌'
          UIStyle = WinXP
        end
        object cbAutoMeno: TsuiCheckBox
          Left = 456
          Top = 8
          Width = 76
          Height = 17
          Caption = '自动备注'
          TabOrder = 1
          TabStop = False
          UIStyle = WinXP
        end
        object etAutoEdit1: TsuiEdit
          Left = 536
          Top = 6
          Width = 40
          Height = 20
          MaxLength = 10
          TabOrder = 2
          TabStop = False
          Text = '送'
          UIStyle = WinXP
        end
        object spAutoNum: TsuiSpinEdit
          Left = 580
          Top = 6
          Width = 56
          Height = 20
          TabOrder = 3
          TabStop = False
          Text = '1'
          UIStyle = WinXP
        end
        object etAutoEdit2: TsuiEdit
          Left = 640
          Top = 6
          Width = 56
          Height = 20
          MaxLength = 10
          TabOrder = 4
          TabStop = False
          Text = '号桌'
          UIStyle = WinXP
        end
        object btCheckout: TsuiButton
          Left = 8
          Top = 34
          Width = 84
          Height = 26
          Action = atCheckoutBase
          TabOrder = 5
          TabStop = False
          UIStyle = WinXP
        end
        object btDeleteOrExit: TsuiButton
          Left = 100
          Top = 34
          Width = 84
          Height = 26
          Action = atDeleteOrExitBase
          TabOrder = 6
          TabStop = False
          UIStyle = WinXP
        end
        object btEditMenu: TsuiButton
          Left = 192
          Top = 34
          Width = 84
          Height = 26
          Action = atEditMenuBase
          TabOrder = 7
          TabStop = False
          UIStyle = WinXP
        end
        object btPrinter: TsuiButton
          Left = 284
          Top = 34
          Width = 84
          Height = 26
          Action = atPrinterBase
          TabOrder = 8
          TabStop = False
          UIStyle = WinXP
        end
        object btBlankOut: TsuiButton
          Left = 376
          Top = 34
          Width = 84
          Height = 26
          Action = atBlankOutBase
          TabOrder = 9
          TabStop = False
          UIStyle = WinXP
        end
        object btStartOrder: TsuiButton
          Left = 468
          Top = 34
          Width = 84
          Height = 26
          Action = atStartOrderBase
          TabOrder = 10
          TabStop = False
          UIStyle = WinXP
        end
        object btPresent: TsuiButton
          Left = 560
          Top = 34
          Width = 84
          Height = 26
          Action = atPresentBase
          TabOrder = 11
          TabStop = False
          UIStyle = WinXP
        end
        object btMemoInfo: TsuiButton
          Left = 652
          Top = 34
          Width = 84
          Height = 26
          Action = atMemoInfoBase
          TabOrder = 12
          TabStop = False
          UIStyle = WinXP
        end
    end
    object gbOrderList: TsuiGroupBox
      Left = 0
      Top = 66
      Width = 776
      Height = 250
      Align = alTop
      Caption = '顾客已点项目'
      TabOrder = 1
      UIStyle = WinXP
      object dbgOrderList: TwwDBGrid
        Left = 2
        Top = 16
        Width = 772
        Height = 232
        Align = alClient
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection]
        PopupMenu = pmOrderList
        ReadOnly = True
        TabOrder = 0
        OnKeyDown = dbgOrderListKeyDown
        Selected.Strings = (
          'TypeName'#9'7'#9'类别'#9'F'
          'MenuID'#9'8'#9'项目编号'#9'F'
          'MenuName'#9'18'#9'项目名称'#9'F'
          'Price'#9'7'#9'单价'#9'F'
          'Discount'#9'5'#9'打折'#9'F'
          'MenuNum'#9'5'#9'数量'#9'F'
          'MenuUnit'#9'5'#9'单位'#9'F'
          'ARTotal'#9'8'#9'金额'#9'F'
          'MenuMemo'#9'14'#9'菜品备注'#9'F'
          'OrderTime'#9'19'#9'点菜时间'#9'F')
      end
    end
    object plTotals: TPanel
      Left = 0
      Top = 316
      Width = 776
      Height = 30
      Align = alTop
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 2
        object Label3: TLabel
          Left = 8
          Top = 10
          Width = 54
          Height = 12
          Caption = '合计金额:'
          Transparent = True
        end
        object lbSumTotal: TLabel
          Left = 66
          Top = 8
          Width = 140
          Height = 16
          AutoSize = False
          Caption = '￥0.00'
          Transparent = True
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -14
          Font.Name = '宋体'
          Font.Style = [fsBold]
          ParentFont = False
        end
        object Label4: TLabel
          Left = 220
          Top = 10
          Width = 54
          Height = 12
          Caption = '合计数量:'
          Transparent = True
        end
        object lbMenuNum: TLabel
          Left = 278
          Top = 8
          Width = 100
          Height = 16
          AutoSize = False
          Caption = '0'
          Transparent = True
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -14
          Font.Name = '宋体'
          Font.Style = [fsBold]
          ParentFont = False
        end
    end
    object plDish: TPanel
      Left = 0
      Top = 346
      Width = 776
      Height = 36
      Align = alTop
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 3
        object Label5: TLabel
          Left = 8
          Top = 12
          Width = 60
          Height = 12
          Caption = '项目查询：'
          Transparent = True
        end
        object etMenuID: TsuiEdit
          Left = 68
          Top = 8
          Width = 130
          Height = 20
          Hint = '[输入简拼或编号]'
          MaxLength = 200
          ShowHint = True
          TabOrder = 0
          UIStyle = WinXP
          OnChange = etMenuIDChange
          OnKeyDown = etMenuIDKeyDown
        end
        object Label6: TLabel
          Left = 208
          Top = 12
          Width = 36
          Height = 12
          Caption = '数量：'
          Transparent = True
        end
        object etOrderNum: TsuiNumberEdit
          Left = 244
          Top = 8
          Width = 70
          Height = 20
          Mask = '0.00'
          Value = 1
          AutoSelectSigns = 0
          TabOrder = 1
          UIStyle = WinXP
          OnChange = etOrderNumChange
          OnKeyDown = etOrderNumKeyDown
        end
        object Label7: TLabel
          Left = 324
          Top = 12
          Width = 60
          Height = 12
          Caption = '小计金额：'
          Transparent = True
        end
        object MenuSumTotal: TLabel
          Left = 384
          Top = 11
          Width = 84
          Height = 16
          AutoSize = False
          Caption = '￥0.00'
          Transparent = True
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -14
          Font.Name = '宋体'
          Font.Style = [fsBold]
          ParentFont = False
        end
        object lbMenuName30: TLabel
          Left = 470
          Top = 11
          Width = 200
          Height = 16
          AutoSize = False
          Caption = '--'
          Transparent = True
          Font.Charset = GB2312_CHARSET
          Font.Color = clNavy
          Font.Height = -14
          Font.Name = '宋体'
          Font.Style = [fsBold]
          ParentFont = False
        end
        object btAddMenu: TsuiButton
          Left = 676
          Top = 5
          Width = 84
          Height = 26
          Action = atAddMenuBase
          TabOrder = 2
          TabStop = False
          UIStyle = WinXP
        end
    end
    object gbProjectList: TsuiGroupBox
      Left = 0
      Top = 382
      Width = 776
      Height = 270
      Align = alClient
      Caption = '本店可供项目'
      TabOrder = 4
      UIStyle = WinXP
      object dbgProjectList: TwwDBGrid
        Left = 2
        Top = 16
        Width = 772
        Height = 252
        Align = alClient
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection]
        ReadOnly = True
        TabOrder = 0
        OnDblClick = dbgProjectListDblClick
        OnKeyDown = dbgProjectListKeyDown
        Selected.Strings = (
          'TypeName'#9'9'#9'类别'#9'F'
          'MenuID'#9'9'#9'项目编号'#9'F'
          'MenuName30'#9'21'#9'项目名称'#9'F'
          'Price1'#9'8'#9'单价'#9'F'
          'Unit1'#9'5'#9'单位'#9'F'
          'MenuName10'#9'11'#9'拼音缩写'#9'F'
          'AllowPriceChangeFlag'#9'8'#9'这是时菜'#9'F'
          'InputModel'#9'8'#9'可改份数'#9'F')
      end
    end
  end
  inherited plQuickInputBase: TPanel
    inherited lbQuickInputBase: TLabel
      Caption = '挂单编号：'
    end
    inherited etQuickInputBase: TEdit
      MaxLength = 200
      OnChange = etQuickInputBaseChange
      OnKeyDown = etQuickInputBaseKeyDown
    end
  end
  inherited alMainBase: TActionList
    inherited atStartOrderBase: TAction
      Caption = '挂单[F2]'
    end
    inherited atQuickInputBase: TAction
      OnExecute = atQuickInputBaseExecute
    end
    inherited atTempOrderAppendBase: TAction
      OnExecute = atTempOrderAppendBaseExecute
    end
    inherited atMemoInfoBase: TAction
      OnExecute = atMemoInfoBaseExecute
    end
    inherited atEditMenuBase: TAction
      OnExecute = atEditMenuBaseExecute
    end
    inherited atPresentBase: TAction
      OnExecute = atPresentBaseExecute
    end
    inherited atDeleteOrExitBase: TAction
      OnExecute = atDeleteOrExitBaseExecute
    end
    inherited atBlankOutBase: TAction
      OnExecute = atBlankOutBaseExecute
    end
    inherited atAddMenuBase: TAction
      OnExecute = atAddMenuBaseExecute
    end
    inherited atPrinterBase: TAction
      OnExecute = atPrinterBaseExecute
    end
  end
  object pmOrderList: TPopupMenu
    Left = 640
    Top = 8
    object miEditMenu: TMenuItem
      Action = atEditMenuBase
      Caption = '修改[/]'
    end
    object miDeleteOrExit: TMenuItem
      Action = atDeleteOrExitBase
      Caption = '退菜[Del]'
    end
    object miCheckout: TMenuItem
      Action = atCheckoutBase
      Caption = '结账[F5]'
    end
    object miMemoInfo: TMenuItem
      Action = atMemoInfoBase
      Caption = '修改备注'
    end
    object miPresent: TMenuItem
      Action = atPresentBase
      Caption = '赠菜[-]'
    end
    object miStartOrder: TMenuItem
      Action = atStartOrderBase
      Caption = '挂单[F2]'
    end
    object miBlankOut: TMenuItem
      Action = atBlankOutBase
      Caption = '作废[F4]'
    end
  end
  inherited MainMenuBase: TMainMenu
    inherited mnGuestBase: TMenuItem
      object miOutSell: TMenuItem
        Action = atOutSellBase
      end
    end
    inherited mnCheckoutBase: TMenuItem
      object miTempOrderAppend: TMenuItem
        Action = atTempOrderAppendBase
      end
    end
    inherited mnSystemBase: TMenuItem
      inherited miPosPrinterBase: TMenuItem
        Visible = False
      end
    end
  end
end
