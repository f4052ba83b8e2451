inherited SysSetEasyKCForm: TSysSetEasyKCForm
  Caption = '快餐系统设置'
  ClientHeight = 580
  ClientWidth = 780
  OnClose = FormClose
  object alSysSet: TActionList
    Left = 24
    Top = 540
    object atAddMenuTypeInfo: TAction
      Caption = '增加'
      OnExecute = atAddMenuTypeInfoExecute
    end
    object atEditMenuTypeInfo: TAction
      Caption = '修改'
      OnExecute = atEditMenuTypeInfoExecute
    end
    object atDeleteMenuTypeInfo: TAction
      Caption = '删除'
      OnExecute = atDeleteMenuTypeInfoExecute
    end
    object atAddMenuInfo: TAction
      Caption = '增加'
      OnExecute = atAddMenuInfoExecute
    end
    object atEditMenuInfo: TAction
      Caption = '修改'
      OnExecute = atEditMenuInfoExecute
    end
    object atDeleteMenuInfo: TAction
      Caption = '删除'
      OnExecute = atDeleteMenuInfoExecute
    end
    object atAddMemoInfo: TAction
      Caption = '增加'
      OnExecute = atAddMemoInfoExecute
    end
    object atEditMemoInfo: TAction
      Caption = '修改'
      OnExecute = atEditMemoInfoExecute
    end
    object atDeleteMemoInfo: TAction
      Caption = '删除'
      OnExecute = atDeleteMemoInfoExecute
    end
    object atAddDiscountInfo: TAction
      Caption = '增加'
      OnExecute = atAddDiscountInfoExecute
    end
    object atEditDiscountInfo: TAction
      Caption = '修改'
      OnExecute = atEditDiscountInfoExecute
    end
    object atDeleteDiscountInfo: TAction
      Caption = '删除'
      OnExecute = atDeleteDiscountInfoExecute
    end
    object atAddExitReason: TAction
      Caption = '增加'
      OnExecute = atAddExitReasonExecute
    end
    object atEditExitReason: TAction
      Caption = '修改'
      OnExecute = atEditExitReasonExecute
    end
    object atDeleteExitReason: TAction
      Caption = '删除'
      OnExecute = atDeleteExitReasonExecute
    end
    object atAddEmpInfo: TAction
      Caption = '增加'
      OnExecute = atAddEmpInfoExecute
    end
    object atEditEmpInfo: TAction
      Caption = '修改'
      OnExecute = atEditEmpInfoExecute
    end
    object atDeleteEmpInfo: TAction
      Caption = '删除'
      OnExecute = atDeleteEmpInfoExecute
    end
    object atAddEmpInfoOP: TAction
      Caption = '增加'
      OnExecute = atAddEmpInfoOPExecute
    end
    object atEditEmpInfoOP: TAction
      Caption = '修改'
      OnExecute = atEditEmpInfoOPExecute
    end
    object atDeleteEmpInfoOP: TAction
      Caption = '删除'
      OnExecute = atDeleteEmpInfoOPExecute
    end
    object atSaveClientSet: TAction
      Caption = '保存设置'
      OnExecute = atSaveClientSetExecute
    end
    object atCreateMenu: TAction
      Caption = '生成菜单'
    end
  end
  inherited suBaseForm: TsuiForm
    Width = 780
    Height = 580
    Caption = '快餐系统设置'
    object suiPCSysSet: TsuiPageControl
      Left = 8
      Top = 32
      Width = 764
      Height = 480
      UIStyle = WinXP
      TabOrder = 0
      OnChange = suiPCSysSetChange
    object suiTabSheet2: TsuiTabSheet
      Caption = '商品项目设置'
      object suiPCMenu: TsuiPageControl
        Left = 4
        Top = 4
        Width = 748
        Height = 440
        UIStyle = WinXP
        TabOrder = 0
        object tsMenuType: TsuiTabSheet
          Caption = '商品项目类别'
          object dbgMenuType: TwwDBGrid
            Left = 4
            Top = 4
            Width = 732
            Height = 360
            Selected.Strings = (
            'TypeID'#9'12'#9'类别编号'#9'F'
            'TypeName'#9'30'#9'类别名称'#9'F')
            IniAttributes.Delimiter = ';;'
            TitleColor = 14072485
            FixedCols = 0
            ShowHorzScrollBar = True
            Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
            ReadOnly = True
            TabOrder = 0
            TitleAlignment = taCenter
            TitleFont.Charset = GB2312_CHARSET
            TitleFont.Color = clBlack
            TitleFont.Height = -12
            TitleFont.Name = '宋体'
            TitleLines = 1
            TitleButtons = False
            UseTFields = False
            OnDblClick = atEditMenuTypeInfoExecute
          end
          object btAddMenuTypeInfo: TsuiButton
            Left = 472
            Top = 372
            Width = 80
            Height = 27
            Action = atAddMenuTypeInfo
            TabOrder = 1
            UIStyle = WinXP
          end
          object btEditMenuTypeInfo: TsuiButton
            Left = 560
            Top = 372
            Width = 80
            Height = 27
            Action = atEditMenuTypeInfo
            TabOrder = 2
            UIStyle = WinXP
          end
          object btDeleteMenuTypeInfo: TsuiButton
            Left = 648
            Top = 372
            Width = 80
            Height = 27
            Action = atDeleteMenuTypeInfo
            TabOrder = 3
            UIStyle = WinXP
          end
        end
        object tsMenuList: TsuiTabSheet
          Caption = '商品项目信息'
          object dbgMenuList: TwwDBGrid
            Left = 4
            Top = 4
            Width = 732
            Height = 360
            Selected.Strings = (
            'MenuID'#9'10'#9'菜品编号'#9'F'
            'MenuName30'#9'24'#9'菜品名称'#9'F'
            'MenuName10'#9'12'#9'拼音缩写'#9'F'
            'Unit1'#9'6'#9'单位'#9'F'
            'Price1'#9'10'#9'价格'#9'F'
            'TypeID'#9'8'#9'类别编号'#9'F')
            IniAttributes.Delimiter = ';;'
            TitleColor = 14072485
            FixedCols = 0
            ShowHorzScrollBar = True
            Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
            ReadOnly = True
            TabOrder = 0
            TitleAlignment = taCenter
            TitleFont.Charset = GB2312_CHARSET
            TitleFont.Color = clBlack
            TitleFont.Height = -12
            TitleFont.Name = '宋体'
            TitleLines = 1
            TitleButtons = False
            UseTFields = False
            OnDblClick = atEditMenuInfoExecute
          end
          object btCreateMenu: TsuiButton
            Left = 4
            Top = 372
            Width = 80
            Height = 27
            Action = atCreateMenu
            TabOrder = 4
            UIStyle = WinXP
            Visible = False
          end
          object btAddMenuInfo: TsuiButton
            Left = 472
            Top = 372
            Width = 80
            Height = 27
            Action = atAddMenuInfo
            TabOrder = 1
            UIStyle = WinXP
          end
          object btEditMenuInfo: TsuiButton
            Left = 560
            Top = 372
            Width = 80
            Height = 27
            Action = atEditMenuInfo
            TabOrder = 2
            UIStyle = WinXP
          end
          object btDeleteMenuInfo: TsuiButton
            Left = 648
            Top = 372
            Width = 80
            Height = 27
            Action = atDeleteMenuInfo
            TabOrder = 3
            UIStyle = WinXP
          end
        end
      end
    end
    object suiTabSheet5: TsuiTabSheet
      Caption = '附加项设置'
      object suiPCAdditional: TsuiPageControl
        Left = 4
        Top = 4
        Width = 748
        Height = 440
        UIStyle = WinXP
        TabOrder = 0
        object tsAdditional: TsuiTabSheet
          Caption = '菜品备注设置'
          object suiDGAdditional: TwwDBGrid
            Left = 4
            Top = 4
            Width = 732
            Height = 360
            Selected.Strings = (
            'SortID'#9'6'#9'序号'#9'F'
            'AdditionalName20'#9'24'#9'备注名称'#9'F'
            'AdditionalName10'#9'12'#9'名称缩写'#9'F'
            'AdditionalNameID'#9'8'#9'编码'#9'F')
            IniAttributes.Delimiter = ';;'
            TitleColor = 14072485
            FixedCols = 0
            ShowHorzScrollBar = True
            Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
            ReadOnly = True
            TabOrder = 0
            TitleAlignment = taCenter
            TitleFont.Charset = GB2312_CHARSET
            TitleFont.Color = clBlack
            TitleFont.Height = -12
            TitleFont.Name = '宋体'
            TitleLines = 1
            TitleButtons = False
            UseTFields = False
            OnDblClick = atEditMemoInfoExecute
          end
          object btAddMemoInfo: TsuiButton
            Left = 472
            Top = 372
            Width = 80
            Height = 27
            Action = atAddMemoInfo
            TabOrder = 1
            UIStyle = WinXP
          end
          object btEditMemoInfo: TsuiButton
            Left = 560
            Top = 372
            Width = 80
            Height = 27
            Action = atEditMemoInfo
            TabOrder = 2
            UIStyle = WinXP
          end
          object btDeleteMemoInfo: TsuiButton
            Left = 648
            Top = 372
            Width = 80
            Height = 27
            Action = atDeleteMemoInfo
            TabOrder = 3
            UIStyle = WinXP
          end
        end
        object tsDiscount: TsuiTabSheet
          Caption = '打折信息设置'
          object suiDGDiscount: TwwDBGrid
            Left = 4
            Top = 4
            Width = 732
            Height = 360
            Selected.Strings = (
            'SortID'#9'6'#9'序号'#9'F'
            'DiscountName16'#9'24'#9'打折名称'#9'F'
            'Discount'#9'10'#9'打折率'#9'F')
            IniAttributes.Delimiter = ';;'
            TitleColor = 14072485
            FixedCols = 0
            ShowHorzScrollBar = True
            Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
            ReadOnly = True
            TabOrder = 0
            TitleAlignment = taCenter
            TitleFont.Charset = GB2312_CHARSET
            TitleFont.Color = clBlack
            TitleFont.Height = -12
            TitleFont.Name = '宋体'
            TitleLines = 1
            TitleButtons = False
            UseTFields = False
            OnDblClick = atEditDiscountInfoExecute
          end
          object btAddDiscountInfo: TsuiButton
            Left = 472
            Top = 372
            Width = 80
            Height = 27
            Action = atAddDiscountInfo
            TabOrder = 1
            UIStyle = WinXP
          end
          object btEditDiscountInfo: TsuiButton
            Left = 560
            Top = 372
            Width = 80
            Height = 27
            Action = atEditDiscountInfo
            TabOrder = 2
            UIStyle = WinXP
          end
          object btDeleteDiscountInfo: TsuiButton
            Left = 648
            Top = 372
            Width = 80
            Height = 27
            Action = atDeleteDiscountInfo
            TabOrder = 3
            UIStyle = WinXP
          end
        end
        object tsExitOrder: TsuiTabSheet
          Caption = '退菜原因设置'
          object suiDGExitOrder: TwwDBGrid
            Left = 4
            Top = 4
            Width = 732
            Height = 360
            Selected.Strings = (
            'SortID'#9'6'#9'序号'#9'F'
            'ExitOrderName16'#9'24'#9'退菜名称'#9'F'
            'ExitOrderName10'#9'12'#9'名称缩写'#9'F')
            IniAttributes.Delimiter = ';;'
            TitleColor = 14072485
            FixedCols = 0
            ShowHorzScrollBar = True
            Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
            ReadOnly = True
            TabOrder = 0
            TitleAlignment = taCenter
            TitleFont.Charset = GB2312_CHARSET
            TitleFont.Color = clBlack
            TitleFont.Height = -12
            TitleFont.Name = '宋体'
            TitleLines = 1
            TitleButtons = False
            UseTFields = False
            OnDblClick = atEditExitReasonExecute
          end
          object btAddExitReason: TsuiButton
            Left = 472
            Top = 372
            Width = 80
            Height = 27
            Action = atAddExitReason
            TabOrder = 1
            UIStyle = WinXP
          end
          object btEditExitReason: TsuiButton
            Left = 560
            Top = 372
            Width = 80
            Height = 27
            Action = atEditExitReason
            TabOrder = 2
            UIStyle = WinXP
          end
          object btDeleteExitReason: TsuiButton
            Left = 648
            Top = 372
            Width = 80
            Height = 27
            Action = atDeleteExitReason
            TabOrder = 3
            UIStyle = WinXP
          end
        end
      end
    end
    object tbServiceEMP: TsuiTabSheet
      Caption = '服务员设置'
      object suiDGEmployee: TwwDBGrid
        Left = 8
        Top = 8
        Width = 740
        Height = 260
        Selected.Strings = (
        'EMPID'#9'10'#9'员工编号'#9'F'
        'EMPName'#9'14'#9'员名称'#9'F'
        'Department'#9'14'#9'部门名称'#9'F'
        'Sex'#9'6'#9'性别'#9'F'
        'EMPTypeName'#9'14'#9'服务生等级'#9'F')
        IniAttributes.Delimiter = ';;'
        TitleColor = 14072485
        FixedCols = 0
        ShowHorzScrollBar = True
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
        ReadOnly = True
        TabOrder = 0
        TitleAlignment = taCenter
        TitleFont.Charset = GB2312_CHARSET
        TitleFont.Color = clBlack
        TitleFont.Height = -12
        TitleFont.Name = '宋体'
        TitleLines = 1
        TitleButtons = False
        UseTFields = False
        OnDblClick = atEditEmpInfoExecute
      end
      object lbEmployeeDescript: TLabel
        Left = 8
        Top = 276
        Width = 60
        Height = 12
        Caption = '备注信息：'
      end
      object mmEmployeeDescript: TDBMemo
        Left = 8
        Top = 292
        Width = 740
        Height = 80
        DataField = 'Descript'
        ReadOnly = True
        ScrollBars = ssVertical
        TabOrder = 4
      end
      object btAddEmpInfo: TsuiButton
        Left = 484
        Top = 382
        Width = 80
        Height = 27
        Action = atAddEmpInfo
        TabOrder = 1
        UIStyle = WinXP
      end
      object btEditEmpInfo: TsuiButton
        Left = 572
        Top = 382
        Width = 80
        Height = 27
        Action = atEditEmpInfo
        TabOrder = 2
        UIStyle = WinXP
      end
      object btDeleteEmpInfo: TsuiButton
        Left = 660
        Top = 382
        Width = 80
        Height = 27
        Action = atDeleteEmpInfo
        TabOrder = 3
        UIStyle = WinXP
      end
    end
    object tbOPEMP: TsuiTabSheet
      Caption = '操作员设置'
      object dbgOPEMP: TwwDBGrid
        Left = 8
        Top = 8
        Width = 740
        Height = 260
        Selected.Strings = (
        'EMPID'#9'10'#9'员工编号'#9'F'
        'EMPName'#9'14'#9'员名称'#9'F'
        'Department'#9'14'#9'部门名称'#9'F'
        'Sex'#9'6'#9'性别'#9'F')
        IniAttributes.Delimiter = ';;'
        TitleColor = 14072485
        FixedCols = 0
        ShowHorzScrollBar = True
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
        ReadOnly = True
        TabOrder = 0
        TitleAlignment = taCenter
        TitleFont.Charset = GB2312_CHARSET
        TitleFont.Color = clBlack
        TitleFont.Height = -12
        TitleFont.Name = '宋体'
        TitleLines = 1
        TitleButtons = False
        UseTFields = False
        OnDblClick = atEditEmpInfoOPExecute
      end
      object lbOPEMPDescript: TLabel
        Left = 8
        Top = 276
        Width = 60
        Height = 12
        Caption = '备注信息：'
      end
      object mmOPEMPDescript: TDBMemo
        Left = 8
        Top = 292
        Width = 740
        Height = 80
        DataField = 'Descript'
        ReadOnly = True
        ScrollBars = ssVertical
        TabOrder = 4
      end
      object btAddEmpInfoOP: TsuiButton
        Left = 484
        Top = 382
        Width = 80
        Height = 27
        Action = atAddEmpInfoOP
        TabOrder = 1
        UIStyle = WinXP
      end
      object btEditEmpInfoOP: TsuiButton
        Left = 572
        Top = 382
        Width = 80
        Height = 27
        Action = atEditEmpInfoOP
        TabOrder = 2
        UIStyle = WinXP
      end
      object btDeleteEmpInfoOP: TsuiButton
        Left = 660
        Top = 382
        Width = 80
        Height = 27
        Action = atDeleteEmpInfoOP
        TabOrder = 3
        UIStyle = WinXP
      end
    end
    object tbCharge: TsuiTabSheet
      Caption = '计费设置'
      object suiPCCharge: TsuiPageControl
        Left = 4
        Top = 4
        Width = 748
        Height = 440
        UIStyle = WinXP
        TabOrder = 0
        object tsCharge: TsuiTabSheet
          Caption = '计费设置'
          object cbStartupDiscount: TDBCheckBox
            Left = 24
            Top = 16
            Width = 120
            Height = 17
            Caption = '启用全场打折功能'
            DataField = 'StartupDiscount'
            TabOrder = 0
            ValueChecked = 'True'
            ValueUnchecked = 'False'
          end
          object lbDiscount: TLabel
            Left = 44
            Top = 48
            Width = 72
            Height = 12
            Caption = '全场打折比率'
          end
          object etDiscount: TsuiDBEdit
            Left = 124
            Top = 44
            Width = 80
            Height = 20
            DataField = 'Discount'
            TabOrder = 1
            UIStyle = WinXP
          end
          object lbPercent: TLabel
            Left = 208
            Top = 48
            Width = 12
            Height = 12
            Caption = '%'
          end
          object cbStartupCusShow: TDBCheckBox
            Left = 24
            Top = 78
            Width = 96
            Height = 17
            Caption = '启用客显功能'
            DataField = 'StartupCusShow'
            TabOrder = 2
            ValueChecked = 'True'
            ValueUnchecked = 'False'
          end
          object lbCusDevIF: TLabel
            Left = 44
            Top = 110
            Width = 72
            Height = 12
            Caption = '客显设备接口'
          end
          object cbCusDevIF: TsuiComboBox
            Left = 124
            Top = 106
            Width = 160
            Height = 20
            Style = csDropDownList
            ItemHeight = 12
            TabOrder = 3
            UIStyle = WinXP
            Items.Strings = (
              'TCPIP客显设备'
              'USB接口客显设备'
              'COM1接客显设备'
              'COM2接客显设备'
              'COM3接客显设备'
              'COM4接客显设备'
              'COM5接客显设备'
              'COM6接客显设备')
          end
          object cbStartupClientHH: TDBCheckBox
            Left = 24
            Top = 140
            Width = 120
            Height = 17
            Caption = '启用无线点菜终端'
            DataField = 'StartupClientHH'
            TabOrder = 4
            ValueChecked = 'True'
            ValueUnchecked = 'False'
          end
          object lbClientHH: TLabel
            Left = 44
            Top = 172
            Width = 120
            Height = 12
            Caption = '无线点菜系统机器名称'
          end
          inline frClientInfoList: TClientInfoListFrame
            Left = 172
            Top = 168
            Width = 180
            Height = 24
            TabOrder = 5
            inherited cbClientInfoList: TsuiComboBox
              Width = 180
            end
          end
          object cbAutoTruncInt: TDBCheckBox
            Left = 24
            Top = 202
            Width = 168
            Height = 17
            Caption = '结帐时自动将应付金额取整'
            DataField = 'AutoTruncInt'
            TabOrder = 6
            ValueChecked = 'True'
            ValueUnchecked = 'False'
          end
          object cbAutodRound: TDBCheckBox
            Left = 24
            Top = 228
            Width = 192
            Height = 17
            Caption = '结帐时自动将应付金额四舍五入'
            DataField = 'AutodRound'
            TabOrder = 7
            ValueChecked = 'True'
            ValueUnchecked = 'False'
          end
          object cbAutoBackupDB: TDBCheckBox
            Left = 24
            Top = 260
            Width = 156
            Height = 17
            Caption = '启动数据库自动备份功能'
            DataField = 'AutoBackupDB'
            TabOrder = 8
            ValueChecked = 'True'
            ValueUnchecked = 'False'
          end
          object etAutoBackupTime: TsuiDBEdit
            Left = 44
            Top = 286
            Width = 50
            Height = 20
            DataField = 'AutoBackupTime'
            TabOrder = 9
            UIStyle = WinXP
          end
          object lbBackupDays: TLabel
            Left = 98
            Top = 290
            Width = 84
            Height = 12
            Caption = '天自动备份一次'
          end
          object cbFreewillDiscount: TDBCheckBox
            Left = 24
            Top = 320
            Width = 72
            Height = 17
            Caption = '任意打折'
            DataField = 'FreewillDiscount'
            TabOrder = 10
            ValueChecked = 'True'
            ValueUnchecked = 'False'
          end
          object lbFreewillHelp: TLabel
            Left = 44
            Top = 346
            Width = 312
            Height = 12
            Caption = '[小帮助：可以在结账窗口对消费明细中的项目传意打折]'
          end
          object btSaveCharge: TsuiButton
            Left = 648
            Top = 372
            Width = 80
            Height = 27
            Action = atSaveClientSet
            TabOrder = 11
            UIStyle = WinXP
          end
        end
      end
    end
    object tbPrinterSet: TsuiTabSheet
      Caption = '打印设置'
      object gbFrontPrinter: TsuiGroupBox
        Left = 8
        Top = 8
        Width = 366
        Height = 380
        Caption = '前后小票打印机'
        TabOrder = 0
        UIStyle = WinXP
        object cbStartupFrontPrinter: TDBCheckBox
          Left = 16
          Top = 24
          Width = 108
          Height = 17
          Caption = '启用前台打印机'
          DataField = 'StartupFrontPrinter'
          TabOrder = 0
          ValueChecked = 'True'
          ValueUnchecked = 'False'
          OnClick = cbStartupFrontPrinterClick
        end
        object lbPrinterIF: TLabel
          Left = 16
          Top = 58
          Width = 66
          Height = 12
          Caption = '打印机接口:'
        end
        object cbPrinterIF: TsuiDBComboBox
          Left = 100
          Top = 54
          Width = 120
          Height = 20
          Style = csDropDownList
          TabOrder = 1
          UIStyle = WinXP
          DataField = 'PrinterIF'
          Items.Strings = (
            'USB'
            'TCP'
            'COM1'
            'COM2'
            'COM3'
            'COM4'
            'COM5'
            'COM6')
        end
        object lbRepTitle1: TLabel
          Left = 16
          Top = 90
          Width = 66
          Height = 12
          Caption = '小票标题1：'
        end
        object etRepTitle1: TsuiDBEdit
          Left = 100
          Top = 86
          Width = 220
          Height = 20
          DataField = 'RepTitle1'
          TabOrder = 2
          UIStyle = WinXP
          Hint = '只能输入16个中文字符'
          ParentShowHint = False
          ShowHint = True
        end
        object lbRepTitle2: TLabel
          Left = 16
          Top = 118
          Width = 66
          Height = 12
          Caption = '小票标题2：'
        end
        object etRepTitle2: TsuiDBEdit
          Left = 100
          Top = 114
          Width = 220
          Height = 20
          DataField = 'RepTitle2'
          TabOrder = 3
          UIStyle = WinXP
          Hint = '只能输入16个中文字符'
          ParentShowHint = False
          ShowHint = True
        end
        object lbRepTail1: TLabel
          Left = 16
          Top = 146
          Width = 66
          Height = 12
          Caption = '小票尾注1：'
        end
        object etRepTail1: TsuiDBEdit
          Left = 100
          Top = 142
          Width = 220
          Height = 20
          DataField = 'RepTail1'
          TabOrder = 4
          UIStyle = WinXP
          Hint = '只能输入16个中文字符'
          ParentShowHint = False
          ShowHint = True
        end
        object lbRepTail2: TLabel
          Left = 16
          Top = 174
          Width = 66
          Height = 12
          Caption = '小票尾注2：'
        end
        object etRepTail2: TsuiDBEdit
          Left = 100
          Top = 170
          Width = 220
          Height = 20
          DataField = 'RepTail2'
          TabOrder = 5
          UIStyle = WinXP
          Hint = '只能输入16个中文字符'
          ParentShowHint = False
          ShowHint = True
        end
        object lbRepSize: TLabel
          Left = 16
          Top = 206
          Width = 66
          Height = 12
          Caption = '小票宽度：'
        end
        object cbRepSize: TsuiComboBox
          Left = 100
          Top = 202
          Width = 80
          Height = 20
          Style = csDropDownList
          ItemHeight = 12
          TabOrder = 6
          UIStyle = WinXP
          Items.Strings = (
            '58'
            '80')
        end
        object lbPrintNum1: TLabel
          Left = 16
          Top = 238
          Width = 48
          Height = 12
          Caption = '同时打印'
        end
        object etPrintNum: TsuiDBEdit
          Left = 70
          Top = 234
          Width = 40
          Height = 20
          DataField = 'PrintNum'
          TabOrder = 7
          UIStyle = WinXP
        end
        object lbPrintNum2: TLabel
          Left = 114
          Top = 238
          Width = 12
          Height = 12
          Caption = '份'
        end
        object cbAutoCutPaper: TDBCheckBox
          Left = 16
          Top = 266
          Width = 72
          Height = 17
          Caption = '自动切纸'
          DataField = 'AutoCutPaper'
          TabOrder = 8
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object cbCheckoutPrint: TDBCheckBox
          Left = 16
          Top = 290
          Width = 108
          Height = 17
          Caption = '结帐时打印小票'
          DataField = 'CheckoutPrint'
          TabOrder = 9
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object cbAutoOpenMoneyBox: TDBCheckBox
          Left = 16
          Top = 314
          Width = 96
          Height = 17
          Caption = '自动打开钱箱'
          DataField = 'AutoOpenMoneyBox'
          TabOrder = 10
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object cbSoundPromptCheckout: TDBCheckBox
          Left = 16
          Top = 338
          Width = 144
          Height = 17
          Caption = '结账语音提示应收金额'
          DataField = 'SoundPromptCheckout'
          TabOrder = 11
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
      end
      object gbCookroomPrinter: TsuiGroupBox
        Left = 382
        Top = 8
        Width = 366
        Height = 380
        Caption = '后厨小票打印机'
        TabOrder = 0
        UIStyle = WinXP
        object cbStartupCookroomSys: TDBCheckBox
          Left = 16
          Top = 24
          Width = 120
          Height = 17
          Caption = '启用后厨显示系统'
          DataField = 'StartupCookroomSys'
          TabOrder = 0
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object cbStartupCookroomPrinter: TDBCheckBox
          Left = 16
          Top = 50
          Width = 108
          Height = 17
          Caption = '启用后厨打印机'
          DataField = 'StartupCookroomPrinter'
          TabOrder = 1
          ValueChecked = 'True'
          ValueUnchecked = 'False'
          OnClick = cbStartupCookroomPrinterClick
        end
        object lbPrinterIFCookroom: TLabel
          Left = 16
          Top = 84
          Width = 72
          Height = 12
          Caption = '打印机接口：'
        end
        object cbPrinterIFCookroom: TsuiDBComboBox
          Left = 100
          Top = 80
          Width = 120
          Height = 20
          Style = csDropDownList
          TabOrder = 2
          UIStyle = WinXP
          DataField = 'PrinterIFCookroom'
          Items.Strings = (
            'USB'
            'TCP'
            'COM1'
            'COM2'
            'COM3'
            'COM4'
            'COM5'
            'COM6')
        end
        object lbRepTitleCookroom: TLabel
          Left = 16
          Top = 116
          Width = 66
          Height = 12
          Caption = '小票标题1：'
        end
        object etRepTitleCookroom: TsuiDBEdit
          Left = 100
          Top = 112
          Width = 220
          Height = 20
          DataField = 'RepTitleCookroom'
          TabOrder = 3
          UIStyle = WinXP
          Hint = '只能输入16个中文字符'
          ParentShowHint = False
          ShowHint = True
        end
        object lbRepSizeCookroom: TLabel
          Left = 16
          Top = 148
          Width = 66
          Height = 12
          Caption = '小票宽度：'
        end
        object cbRepSizeCookroom: TsuiComboBox
          Left = 100
          Top = 144
          Width = 80
          Height = 20
          Style = csDropDownList
          ItemHeight = 12
          TabOrder = 4
          UIStyle = WinXP
          Items.Strings = (
            '58'
            '80')
        end
        object lbPrintNumCookroom: TLabel
          Left = 16
          Top = 180
          Width = 72
          Height = 12
          Caption = '同时打印几份'
        end
        object etPrintNumCookroom: TsuiDBEdit
          Left = 100
          Top = 176
          Width = 40
          Height = 20
          DataField = 'PrintNumCookroom'
          TabOrder = 5
          UIStyle = WinXP
        end
        object cbAutoCutPaperCookroom: TDBCheckBox
          Left = 16
          Top = 208
          Width = 72
          Height = 17
          Caption = '自动切纸'
          DataField = 'AutoCutPaperCookroom'
          TabOrder = 6
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
      end
      object btSavePrinter: TsuiButton
        Left = 660
        Top = 396
        Width = 80
        Height = 27
        Action = atSaveClientSet
        TabOrder = 2
        UIStyle = WinXP
      end
    end
    end
    inherited btOK: TsuiButton
      Left = 588
      Top = 538
      TabOrder = 1
    end
    inherited btClose: TsuiButton
      Left = 676
      Top = 538
      TabOrder = 2
    end
  end
end
