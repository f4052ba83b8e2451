object FormMain: TFormMain
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'ZeltoVelmi安装软件'
  ClientHeight = 461
  ClientWidth = 679
  Color = 14072485
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = '宋体'
  Font.Style = []
  FormStyle = fsStayOnTop
  KeyPreview = True
  OldCreateOrder = False
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnKeyPress = FormKeyPress
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object PanelTop: TPanel
    Left = 0
    Top = 0
    Width = 679
    Height = 64
    Align = alTop
    BevelOuter = bvNone
    Color = 9125192
    TabOrder = 0
    object lbSoftName: TLabel
      Left = 20
      Top = 10
      Width = 400
      Height = 21
      AutoSize = False
      Font.Charset = GB2312_CHARSET
      Font.Color = clWhite
      Font.Height = -16
      Font.Name = '宋体'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object PanelTip: TLabel
      Left = 20
      Top = 38
      Width = 600
      Height = 17
      AutoSize = False
      Font.Charset = GB2312_CHARSET
      Font.Color = clWhite
      Font.Height = -13
      Font.Name = '宋体'
      Font.Style = []
      ParentFont = False
      Transparent = True
    end
  end
  object PanelLeft: TPanel
    Left = 0
    Top = 64
    Width = 160
    Height = 397
    BevelOuter = bvNone
    Color = 11439958
    TabOrder = 1
    object lbLeftTitle: TLabel
      Left = 16
      Top = 24
      Width = 128
      Height = 40
      Alignment = taCenter
      AutoSize = False
      Caption = 'Quilla'
      Font.Charset = ANSI_CHARSET
      Font.Color = clWhite
      Font.Height = -28
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object lbLeftLine: TLabel
      Left = 16
      Top = 70
      Width = 128
      Height = 17
      Alignment = taCenter
      AutoSize = False
      Caption = '管理软件安装向导'
      Font.Charset = GB2312_CHARSET
      Font.Color = clWhite
      Font.Height = -13
      Font.Name = '宋体'
      Font.Style = []
      ParentFont = False
      Transparent = True
    end
  end
  object Notebook: TNotebook
    Left = 168
    Top = 72
    Width = 503
    Height = 331
    TabOrder = 2
    object TPage
      Left = 0
      Top = 0
      Caption = 'Scan'
      object lbScan: TLabel
        Left = 20
        Top = 20
        Width = 200
        Height = 17
        AutoSize = False
        Transparent = True
      end
      object GsCanSystem: TGauge
        Left = 186
        Top = 56
        Width = 130
        Height = 130
        BorderStyle = bsNone
        ForeColor = 9125192
        Kind = gkPie
        Progress = 0
      end
      object lbPlatform: TLabel
        Left = 20
        Top = 214
        Width = 78
        Height = 13
        Caption = '支持平台：'
        Transparent = True
      end
      object lbWin98: TLabel
        Left = 104
        Top = 214
        Width = 39
        Height = 13
        Caption = 'Win98'
        Transparent = True
      end
      object lbWin2000: TLabel
        Left = 168
        Top = 214
        Width = 46
        Height = 13
        Caption = 'WIN200'
        Transparent = True
      end
      object lbWinXP: TLabel
        Left = 238
        Top = 214
        Width = 39
        Height = 13
        Caption = 'WINXP'
        Transparent = True
      end
      object lbWin7: TLabel
        Left = 302
        Top = 214
        Width = 33
        Height = 13
        Caption = 'WIN7'
        Transparent = True
      end
      object lbWin8: TLabel
        Left = 360
        Top = 214
        Width = 33
        Height = 13
        Caption = 'WIN8'
        Transparent = True
      end
      object lbScanNext: TLabel
        Left = 20
        Top = 290
        Width = 260
        Height = 13
        Caption = '请按下“下一步”按钮继续安装过程'
        Transparent = True
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'License'
      object mLicense: TMemo
        Left = 10
        Top = 10
        Width = 483
        Height = 262
        Color = clWhite
        ReadOnly = True
        ScrollBars = ssVertical
        TabOrder = 0
      end
      object R21: TRadioButton
        Left = 20
        Top = 288
        Width = 160
        Height = 17
        Caption = '我同意以上协议'
        TabOrder = 1
        OnClick = R22Click
      end
      object R22: TRadioButton
        Left = 220
        Top = 288
        Width = 160
        Height = 17
        Caption = '我不同意以上协议'
        Checked = True
        TabOrder = 2
        TabStop = True
        OnClick = R22Click
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'Notice'
      object lbNoticeTitle: TLabel
        Left = 20
        Top = 24
        Width = 208
        Height = 13
        Caption = '杀毒软件误报相关注意信息'
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -13
        Font.Name = '宋体'
        Font.Style = [fsBold]
        ParentFont = False
        Transparent = True
      end
      object lbNotice1: TLabel
        Left = 20
        Top = 64
        Width = 463
        Height = 40
        AutoSize = False
        Caption = '部分杀毒软件（如各类病毒防火墙、安全卫士）会把本系统的程序和设备库误报为病毒，请在安装和使用期间解除这些误报，把本系统添加为信任程序。'
        Transparent = True
        WordWrap = True
      end
      object lbNotice2: TLabel
        Left = 20
        Top = 116
        Width = 463
        Height = 40
        AutoSize = False
        Caption = '否则安装将不能完成，或者安装后系统不能正常运行。'
        Transparent = True
        WordWrap = True
      end
      object lbNotice3: TLabel
        Left = 20
        Top = 164
        Width = 104
        Height = 13
        Caption = '如下图为误报。'
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -13
        Font.Name = '宋体'
        Font.Style = []
        ParentFont = False
        Transparent = True
      end
      object PanelAlarm: TPanel
        Left = 60
        Top = 192
        Width = 380
        Height = 112
        BevelInner = bvLowered
        Color = clWhite
        TabOrder = 0
        object PanelAlarmTitle: TPanel
          Left = 2
          Top = 2
          Width = 376
          Height = 24
          Align = alTop
          Alignment = taLeftJustify
          BevelOuter = bvNone
          Caption = '  安全警告'
          Color = 3158208
          Font.Charset = GB2312_CHARSET
          Font.Color = clWhite
          Font.Height = -13
          Font.Name = '宋体'
          Font.Style = [fsBold]
          ParentFont = False
          TabOrder = 0
        end
        object lbAlarmIcon: TLabel
          Left = 18
          Top = 42
          Width = 40
          Height = 40
          Alignment = taCenter
          AutoSize = False
          Caption = '!'
          Color = clRed
          Font.Charset = ANSI_CHARSET
          Font.Color = clWhite
          Font.Height = -32
          Font.Name = 'Arial'
          Font.Style = [fsBold]
          Layout = tlCenter
          ParentColor = False
          ParentFont = False
        end
        object lbAlarmText1: TLabel
          Left = 72
          Top = 42
          Width = 290
          Height = 13
          Caption = '发现可疑程序：Quilla'
          Transparent = True
        end
        object lbAlarmText2: TLabel
          Left = 72
          Top = 66
          Width = 290
          Height = 13
          Caption = '建议操作：删除    （此为误报，请选择“允许”）'
          Transparent = True
        end
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'Type'
      object lbTypeTitle: TLabel
        Left = 20
        Top = 8
        Width = 91
        Height = 13
        Caption = '安装类型选择'
        Transparent = True
      end
      object C30: TCheckBox
        Left = 40
        Top = 30
        Width = 200
        Height = 17
        Caption = '创建桌面快捷方式'
        Checked = True
        State = cbChecked
        TabOrder = 0
        OnClick = C30Click
      end
      object C31: TCheckBox
        Left = 40
        Top = 54
        Width = 200
        Height = 17
        Caption = '创建程序快捷方式'
        Checked = True
        Enabled = False
        State = cbChecked
        TabOrder = 1
        Visible = False
        OnClick = C30Click
      end
      object C32: TCheckBox
        Left = 40
        Top = 54
        Width = 200
        Height = 17
        Caption = '创建开始快捷方式'
        Checked = True
        Enabled = False
        State = cbChecked
        TabOrder = 2
        OnClick = C30Click
      end
      object rbOneCounter: TRadioButton
        Left = 40
        Top = 84
        Width = 440
        Height = 17
        Caption = '单台收银机（数据保存在本机的数据库文件中）'
        Checked = True
        TabOrder = 3
        TabStop = True
        OnClick = rbOneCounterClick
      end
      object rbShopCounter: TRadioButton
        Left = 40
        Top = 106
        Width = 440
        Height = 17
        Caption = '门店多台收银机之一（数据保存在门店的数据库服务器上）'
        TabOrder = 4
        OnClick = rbOneCounterClick
      end
      object gbServer: TGroupBox
        Left = 40
        Top = 128
        Width = 440
        Height = 104
        Caption = '门店的数据库服务器'
        TabOrder = 5
        object lbServer: TLabel
          Left = 10
          Top = 24
          Width = 52
          Height = 13
          Caption = '服务器'
        end
        object etServer: TEdit
          Left = 70
          Top = 20
          Width = 140
          Height = 21
          TabOrder = 0
        end
        object lbDBName: TLabel
          Left = 224
          Top = 24
          Width = 52
          Height = 13
          Caption = '数据库'
        end
        object etDBName: TEdit
          Left = 284
          Top = 20
          Width = 140
          Height = 21
          TabOrder = 1
        end
        object lbDBUser: TLabel
          Left = 10
          Top = 50
          Width = 52
          Height = 13
          Caption = '用户名'
        end
        object etDBUser: TEdit
          Left = 70
          Top = 46
          Width = 140
          Height = 21
          TabOrder = 2
        end
        object lbDBPassword: TLabel
          Left = 224
          Top = 50
          Width = 52
          Height = 13
          Caption = '密码'
        end
        object etDBPassword: TEdit
          Left = 284
          Top = 46
          Width = 140
          Height = 21
          PasswordChar = '*'
          TabOrder = 3
        end
        object lbFrontID: TLabel
          Left = 10
          Top = 76
          Width = 52
          Height = 13
          Caption = '本机机号'
        end
        object etFrontID: TEdit
          Left = 70
          Top = 72
          Width = 40
          Height = 21
          MaxLength = 2
          TabOrder = 4
        end
        object lbFrontIDHint: TLabel
          Left = 120
          Top = 76
          Width = 300
          Height = 13
          Caption = '01～99，门店里每台收银机各不相同'
        end
      end
      object lbUpdate: TLabel
        Left = 40
        Top = 240
        Width = 440
        Height = 80
        AutoSize = False
        WordWrap = True
        Transparent = True
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'Path'
      object lbPathHint: TLabel
        Left = 10
        Top = 8
        Width = 483
        Height = 30
        AutoSize = False
        Caption = '请指定本系统安装在您硬盘上的哪个位置，安装本系统需要200M空间'
        Transparent = True
        WordWrap = True
      end
      object InatallPath: TFolderTreeView
        Left = 10
        Top = 40
        Width = 483
        Height = 206
        HideSelection = False
        TabOrder = 0
        OnChange = InatallPathChange
      end
      object lbRootPath: TLabel
        Left = 10
        Top = 262
        Width = 91
        Height = 13
        Caption = '系统安装目录'
        Transparent = True
      end
      object EditRootPath: TEdit
        Left = 110
        Top = 258
        Width = 383
        Height = 21
        Color = clBtnFace
        ReadOnly = True
        TabOrder = 1
        OnChange = EditRootPathChange
      end
      object lbFreeSpace: TLabel
        Left = 10
        Top = 294
        Width = 104
        Height = 13
        Caption = '本磁盘剩余空间'
        Transparent = True
      end
      object lblDiskFreeSpace: TLabel
        Left = 120
        Top = 294
        Width = 80
        Height = 17
        AutoSize = False
        Caption = '200MB'
        Transparent = True
      end
      object lblWarn: TLabel
        Left = 206
        Top = 294
        Width = 287
        Height = 17
        AutoSize = False
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -13
        Font.Name = '宋体'
        Font.Style = []
        ParentFont = False
        Transparent = True
      end
      object lblOwnerWarn: TLabel
        Left = 10
        Top = 312
        Width = 483
        Height = 17
        AutoSize = False
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -13
        Font.Name = '宋体'
        Font.Style = []
        ParentFont = False
        Transparent = True
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'Progress'
      object lbInstalling: TLabel
        Left = 10
        Top = 8
        Width = 117
        Height = 13
        Caption = '正在安装软件系统'
        Transparent = True
      end
      object InstallInfoList: TLabel
        Left = 10
        Top = 32
        Width = 483
        Height = 17
        AutoSize = False
        Caption = '正在复制'
        Transparent = True
      end
      object gCopyProgress: TGauge
        Left = 10
        Top = 52
        Width = 483
        Height = 20
        ForeColor = 9125192
        MaxValue = 34
        Progress = 0
      end
      object lbTotal: TLabel
        Left = 10
        Top = 82
        Width = 91
        Height = 13
        Caption = '安装整体进度'
        Transparent = True
      end
      object gTotalProgress: TGauge
        Left = 10
        Top = 100
        Width = 483
        Height = 20
        ForeColor = 9125192
        MaxValue = 1
        Progress = 0
      end
      object mInstallReport: TMemo
        Left = 10
        Top = 130
        Width = 483
        Height = 170
        Color = clWhite
        ReadOnly = True
        ScrollBars = ssVertical
        TabOrder = 0
      end
      object lbExitHint: TLabel
        Left = 10
        Top = 310
        Width = 260
        Height = 13
        Caption = '请按下“退出”按钮继续结束过程'
        Transparent = True
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'Finish'
      object lbFinished: TLabel
        Left = 20
        Top = 24
        Width = 463
        Height = 17
        AutoSize = False
        Caption = '软件系统已经安装完成,您可以开始使用系统。'
        Transparent = True
      end
      object cbRunProgram: TCheckBox
        Left = 20
        Top = 64
        Width = 200
        Height = 17
        Checked = True
        State = cbChecked
        TabOrder = 0
      end
      object mInstallFinishReport: TMemo
        Left = 20
        Top = 100
        Width = 463
        Height = 200
        ReadOnly = True
        TabOrder = 1
        Visible = False
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'Error'
      object lbErrorTitle: TLabel
        Left = 10
        Top = 8
        Width = 91
        Height = 13
        Caption = '安装错误提示'
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -13
        Font.Name = '宋体'
        Font.Style = [fsBold]
        ParentFont = False
        Transparent = True
      end
      object lbErrorReport: TLabel
        Left = 10
        Top = 32
        Width = 91
        Height = 13
        Caption = '安装错误报告'
        Transparent = True
      end
      object mErrorInstallReport: TMemo
        Left = 10
        Top = 52
        Width = 483
        Height = 270
        Color = clWhite
        ReadOnly = True
        ScrollBars = ssVertical
        TabOrder = 0
      end
    end
  end
  object BitBtnPrev: TBitBtn
    Left = 390
    Top = 420
    Width = 88
    Height = 28
    Caption = '上一步(&P)'
    TabOrder = 3
    OnClick = BitBtnPrevClick
  end
  object BitBtnNext: TBitBtn
    Left = 486
    Top = 420
    Width = 88
    Height = 28
    Caption = '下一步(&N)'
    TabOrder = 4
    OnClick = BitBtnNextClick
  end
  object BitBtnExit: TBitBtn
    Left = 582
    Top = 420
    Width = 88
    Height = 28
    Cancel = True
    Caption = '退出(&x)'
    TabOrder = 5
    OnClick = BitBtnExitClick
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 10
    OnTimer = Timer1Timer
    Left = 8
    Top = 420
  end
end
