inherited ShiftInfoForm: TShiftInfoForm
  Caption = '交班管理'
  ClientHeight = 554
  ClientWidth = 780
  OnShow = FormShow
  OnClose = FormClose
  inherited suBaseForm: TsuiForm
    Width = 780
    Height = 554
    Caption = '交班管理'
    object pgShift: TsuiPageControl
      Left = 8
      Top = 32
      Width = 764
      Height = 472
      UIStyle = WinXP
      ActivePage = tsCurrent
      TabOrder = 0
      OnChange = pgShiftChange
      object tsCurrent: TsuiTabSheet
        Caption = '当前交班信息'
        object lbCur0: TLabel
          Left = 8
          Top = 18
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '交班时间：'
          Transparent = True
        end
        object etUpShiftTime: TsuiEdit
          Left = 112
          Top = 14
          Width = 128
          Height = 20
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 0
          TabStop = False
          UIStyle = WinXP
        end
        object lbTo: TLabel
          Left = 246
          Top = 18
          Width = 12
          Height = 12
          Caption = '至'
          Transparent = True
        end
        object etShiftTime: TsuiDBEdit
          Left = 262
          Top = 14
          Width = 128
          Height = 20
          DataField = 'ShiftTime'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 1
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur1: TLabel
          Left = 8
          Top = 49
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '交班员工：'
          Transparent = True
        end
        object etEMPName_Cur: TsuiDBEdit
          Left = 112
          Top = 45
          Width = 150
          Height = 20
          DataField = 'EMPName_Cur'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 2
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur2: TLabel
          Left = 8
          Top = 80
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '前班结余：'
          Transparent = True
        end
        object etUpBusinessSumDown: TsuiEdit
          Left = 112
          Top = 76
          Width = 150
          Height = 20
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 3
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur3: TLabel
          Left = 8
          Top = 111
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '现金收入：'
          Transparent = True
        end
        object etCashIncome: TsuiDBEdit
          Left = 112
          Top = 107
          Width = 150
          Height = 20
          DataField = 'CashIncome'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 4
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur4: TLabel
          Left = 8
          Top = 142
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '押金收入：'
          Transparent = True
        end
        object DBEdit1: TsuiDBEdit
          Left = 112
          Top = 138
          Width = 150
          Height = 20
          DataField = 'BookMoney'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 5
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur5: TLabel
          Left = 8
          Top = 173
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '代金券收入：'
          Transparent = True
        end
        object etTokenIncome: TsuiDBEdit
          Left = 112
          Top = 169
          Width = 150
          Height = 20
          DataField = 'TokenIncome'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 6
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur6: TLabel
          Left = 8
          Top = 204
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '信用卡收入：'
          Transparent = True
        end
        object etCreditCardIncome: TsuiDBEdit
          Left = 112
          Top = 200
          Width = 150
          Height = 20
          DataField = 'CreditCardIncome'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 7
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur7: TLabel
          Left = 8
          Top = 235
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '会员充值收入：'
          Transparent = True
        end
        object etStoreMoney: TsuiDBEdit
          Left = 112
          Top = 231
          Width = 150
          Height = 20
          DataField = 'StoreMoney'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 8
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur8: TLabel
          Left = 8
          Top = 266
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '支付会员退款：'
          Transparent = True
        end
        object etRefundment: TsuiDBEdit
          Left = 112
          Top = 262
          Width = 150
          Height = 20
          DataField = 'Refundment'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 9
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur9: TLabel
          Left = 8
          Top = 297
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '会员刷卡消费：'
          Transparent = True
        end
        object etMemberCardInCome: TsuiDBEdit
          Left = 112
          Top = 293
          Width = 150
          Height = 20
          DataField = 'MemberCardInCome'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 10
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur10: TLabel
          Left = 8
          Top = 328
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '营业款总额：'
          Transparent = True
        end
        object etBusinessSum: TsuiDBEdit
          Left = 112
          Top = 324
          Width = 150
          Height = 20
          DataField = 'BusinessSum'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 11
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur11: TLabel
          Left = 8
          Top = 359
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '签单金额：'
          Transparent = True
        end
        object etCheckAccount: TsuiDBEdit
          Left = 112
          Top = 355
          Width = 150
          Height = 20
          DataField = 'CheckAccount'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 12
          TabStop = False
          UIStyle = WinXP
        end
        object lbCur12: TLabel
          Left = 8
          Top = 390
          Width = 100
          Height = 12
          Alignment = taRightJustify
          AutoSize = False
          Caption = '挂帐金额：'
          Transparent = True
        end
        object etOnCredit: TsuiDBEdit
          Left = 112
          Top = 386
          Width = 150
          Height = 20
          DataField = 'OnCredit'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          TabOrder = 13
          TabStop = False
          UIStyle = WinXP
        end
        object gbInput: TsuiGroupBox
          Left = 404
          Top = 8
          Width = 346
          Height = 206
          Caption = '交班操作'
          TabOrder = 14
          UIStyle = WinXP
          object lbIn0: TLabel
            Left = 10
            Top = 26
            Width = 84
            Height = 12
            Alignment = taRightJustify
            AutoSize = False
            Caption = '接班员工：'
            Transparent = True
          end
          object lbIn1: TLabel
            Left = 10
            Top = 56
            Width = 84
            Height = 12
            Alignment = taRightJustify
            AutoSize = False
            Caption = '员工密码：'
            Transparent = True
          end
          object lbIn2: TLabel
            Left = 10
            Top = 86
            Width = 84
            Height = 12
            Alignment = taRightJustify
            AutoSize = False
            Caption = '上交营业款：'
            Transparent = True
          end
          object lbIn3: TLabel
            Left = 10
            Top = 116
            Width = 84
            Height = 12
            Alignment = taRightJustify
            AutoSize = False
            Caption = '下放营业款：'
            Transparent = True
          end
          object lbIn4: TLabel
            Left = 10
            Top = 146
            Width = 84
            Height = 12
            Alignment = taRightJustify
            AutoSize = False
            Caption = '交班金额：'
            Transparent = True
          end
          object lbIn5: TLabel
            Left = 10
            Top = 176
            Width = 84
            Height = 12
            Alignment = taRightJustify
            AutoSize = False
            Caption = '交班备注：'
            Transparent = True
          end
          inline frEmpInfoList: TEmpInfoListFrame
            Left = 100
            Top = 22
            Width = 160
            Height = 24
            TabOrder = 0
          end
          object etPassword: TsuiEdit
            Left = 100
            Top = 52
            Width = 160
            Height = 20
            PasswordChar = '*'
            TabOrder = 1
            UIStyle = WinXP
          end
          object etBusinessSumUp: TsuiNumberEdit
            Left = 100
            Top = 82
            Width = 160
            Height = 20
            Mask = '0.00'
            AutoSelectSigns = 0
            TabOrder = 2
            UIStyle = WinXP
            OnExit = etBusinessSumUpExit
            OnKeyDown = etBusinessSumUpKeyDown
          end
          object etBusinessSumDown: TsuiNumberEdit
            Left = 100
            Top = 112
            Width = 160
            Height = 20
            Mask = '0.00'
            AutoSelectSigns = 0
            TabOrder = 3
            UIStyle = WinXP
            OnEnter = etBusinessSumDownEnter
            OnKeyDown = etBusinessSumDownKeyDown
          end
          object etShiftSum: TsuiNumberEdit
            Left = 100
            Top = 142
            Width = 160
            Height = 20
            Mask = '0.00'
            Font.Charset = GB2312_CHARSET
            Font.Color = clRed
            Font.Height = -12
            Font.Name = '宋体'
            Font.Style = []
            ParentFont = False
            ReadOnly = True
            TabOrder = 4
            TabStop = False
            UIStyle = WinXP
          end
          object etMomeInfo: TsuiDBEdit
            Left = 100
            Top = 172
            Width = 236
            Height = 20
            DataField = 'MomeInfo'
            MaxLength = 50
            TabOrder = 5
            UIStyle = WinXP
          end
          object btCount: TsuiButton
            Left = 268
            Top = 80
            Width = 68
            Height = 25
            Action = atCount
            TabOrder = 6
            TabStop = False
            UIStyle = WinXP
          end
        end
        object mmRules: TMemo
          Left = 404
          Top = 222
          Width = 346
          Height = 214
          Color = 16515071
          Lines.Strings = (
            'Harvo提示：'
            '1)交班之后，款业款总额重新开始计算；'
            ''
            '2)接班员工，需要输入密码；'
            ''
            '3)  前班结余'
            '   +现金收入'
            '   +押金收入(包括增加和退还部分，值'
            '可能为负数)'
            '   +代金券收入'
            '   +信用卡收入'
            '   +会员充值收入'
            '   -支付会员退款'
            '   -会员卡消费'
            '   =营业款总额;'
            ''
            '4)上交营业款小于等于营业款总额;'
            ''
            '5) 营业款总额'
            '  -上交营业款'
            '  +下营业款 '
            '  =交接金额;'
            ''
            '6)优惠签单金额，挂帐金额不计算在营业'
            '款总额中；'
            ''
            '7) 确定交班后由接班员工继续操作。')
          ReadOnly = True
          ScrollBars = ssVertical
          TabOrder = 16
          TabStop = False
        end
      end
      object tsHistory: TsuiTabSheet
        Caption = '历史交班信息'
        object lbH1: TLabel
          Left = 8
          Top = 14
          Width = 60
          Height = 12
          Caption = '交班员工：'
          Transparent = True
        end
        inline frEmpInfoListF: TEmpInfoListFrame
          Left = 70
          Top = 10
          Width = 130
          Height = 24
          TabOrder = 0
          inherited cbEMPData: TsuiComboBox
            Width = 130
          end
        end
        object lbH2: TLabel
          Left = 210
          Top = 14
          Width = 60
          Height = 12
          Caption = '起始时间：'
          Transparent = True
        end
        object dtBeginDate: TDateTimePicker
          Left = 272
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 1
        end
        object lbH3: TLabel
          Left = 382
          Top = 14
          Width = 60
          Height = 12
          Caption = '结束时间：'
          Transparent = True
        end
        object dtEndDate: TDateTimePicker
          Left = 444
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 2
        end
        object btFind: TsuiButton
          Left = 556
          Top = 7
          Width = 84
          Height = 27
          Action = atFindShiftInfo
          TabOrder = 3
          UIStyle = WinXP
        end
        object lbHint: TLabel
          Left = 8
          Top = 42
          Width = 270
          Height = 12
          Caption = 'Harvo提示:双击选择行可以浏览更多信息。'
          Font.Charset = GB2312_CHARSET
          Font.Color = clRed
          Font.Height = -12
          Font.Name = '宋体'
          Font.Style = []
          ParentFont = False
          Transparent = True
        end
        object lbH4: TLabel
          Left = 382
          Top = 42
          Width = 36
          Height = 12
          Caption = '机号：'
          Transparent = True
        end
        object cbFrontIDF: TsuiComboBox
          Left = 444
          Top = 37
          Width = 100
          Height = 20
          ItemHeight = 12
          Style = csDropDownList
          TabOrder = 5
          UIStyle = WinXP
        end
        object wwDBGrid1: TwwDBGrid
          Left = 8
          Top = 60
          Width = 744
          Height = 376
          Selected.Strings = (
            'ShiftTime'#9'19'#9'交班时间'#9'F'
            'FrontID'#9'4'#9'机号'#9'F'
            'EMPName_Cur'#9'8'#9'交班员工'#9'F'
            'EMPName_Next'#9'8'#9'接班员工'#9'F'
            'BusinessSum'#9'10'#9'营业总金额'#9'F'
            'ShiftSum'#9'10'#9'交接金额'#9'F'
            'BusinessSumUp'#9'10'#9'上交营业款'#9'F'
            'BusinessSumDown'#9'10'#9'下放营业款'#9'F'
            'CheckAccount'#9'9'#9'签单金额'#9'F'
            'OnCredit'#9'9'#9'挂账金额'#9'F'
            'StoreMoney'#9'9'#9'会员充值'#9'F'
            'Refundment'#9'9'#9'会员退款'#9'F'
            'MemberCardInCome'#9'10'#9'会员卡消费'#9'F'
            'BookMoney'#9'9'#9'押金收入'#9'F')
          TitleColor = 14072485
          Color = 16515071
          FixedCols = 1
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
          ReadOnly = True
          TabOrder = 4
          OnDblClick = atBrowseRecExecute
          object wwDBGrid1IButton: TwwIButton
            Left = 0
            Top = 0
            Width = 13
            Height = 22
            AllowAllUp = True
            OnClick = wwDBGrid1IButtonClick
          end
        end
      end
    end
    object btPrint: TsuiButton
      Left = 440
      Top = 516
      Width = 100
      Height = 27
      Action = atPrintShiftInfo
      TabOrder = 1
      UIStyle = WinXP
    end
    object btOK: TsuiButton
      Left = 552
      Top = 516
      Width = 100
      Height = 27
      Action = atOK
      TabOrder = 2
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 664
      Top = 516
      Width = 100
      Height = 27
      Action = atClose
      TabOrder = 3
      UIStyle = WinXP
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '确定交班(F5)'
      OnExecute = atOKExecute
    end
    inherited atClose: TAction
      Caption = '取消交班(F4)'
    end
  end
  object alShift: TActionList
    Left = 336
    Top = 120
    object atPrintShiftInfo: TAction
      Caption = '打印信息(F3)'
      ShortCut = 114
      OnExecute = atPrintShiftInfoExecute
    end
    object atFindShiftInfo: TAction
      Caption = '查询(F1)'
      ShortCut = 112
      OnExecute = atFindShiftInfoExecute
    end
    object atCount: TAction
      Caption = '运算'
      OnExecute = atCountExecute
    end
    object atBrowseRec: TAction
      Caption = '浏览交班记录'
      OnExecute = atBrowseRecExecute
    end
  end
  object InfoSearch: TwwLocateDialog
    Caption = '查询系统日志'
    SearchField = 'ShiftTime'
    MatchType = mtExactMatch
    CaseSensitive = True
    FieldSelection = fsVisibleFields
    ShowMessages = False
    OnInitDialog = InfoSearchInitDialog
    Left = 376
    Top = 120
  end
end
