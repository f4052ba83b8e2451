inherited SearchMemberStoreExitRecForm: TSearchMemberStoreExitRecForm
  Caption = '会员卡交易明细查询'
  ClientHeight = 520
  ClientWidth = 820
  inherited suBaseForm: TsuiForm
    Width = 820
    Height = 520
    Caption = '会员卡交易明细查询'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object Label1: TLabel
      Left = 12
      Top = 44
      Width = 60
      Height = 12
      Caption = '会员信息：'
    end
    object etMemberCode: TsuiEdit
      Left = 74
      Top = 40
      Width = 120
      Height = 20
      Hint = '可输入会员编号或会员名称查询'
      ParentShowHint = False
      ShowHint = True
      TabOrder = 0
      UIStyle = WinXP
    end
    object Label2: TLabel
      Left = 206
      Top = 44
      Width = 60
      Height = 12
      Caption = '交易时间：'
    end
    object dtBeginDate: TDateTimePicker
      Left = 268
      Top = 40
      Width = 100
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 374
      Top = 44
      Width = 12
      Height = 12
      Caption = '至'
    end
    object dtEndDate: TDateTimePicker
      Left = 390
      Top = 40
      Width = 100
      Height = 20
      Format = 'yyyy-MM-dd'
      TabOrder = 2
    end
    object rbAll: TsuiRadioButton
      Left = 12
      Top = 72
      Width = 90
      Height = 17
      Caption = '全部明细&4'
      Checked = True
      TabOrder = 3
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    object rbTopUp: TsuiRadioButton
      Left = 108
      Top = 72
      Width = 90
      Height = 17
      Caption = '会员充值&2'
      TabOrder = 4
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    object rbConsume: TsuiRadioButton
      Left = 204
      Top = 72
      Width = 90
      Height = 17
      Caption = '会员消费&1'
      TabOrder = 5
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    object rbRefund: TsuiRadioButton
      Left = 300
      Top = 72
      Width = 90
      Height = 17
      Caption = '会员退款&3'
      TabOrder = 6
      UIStyle = WinXP
      OnClick = atSelectStateExecute
    end
    object btFind: TsuiButton
      Left = 420
      Top = 66
      Width = 84
      Height = 27
      Action = atOK
      TabOrder = 7
      UIStyle = WinXP
    end
    object btReadCard: TsuiButton
      Left = 510
      Top = 66
      Width = 84
      Height = 27
      Action = atReadCard
      TabOrder = 8
      UIStyle = WinXP
    end
    object btPrint: TsuiButton
      Left = 600
      Top = 66
      Width = 84
      Height = 27
      Action = atPrint
      TabOrder = 9
      UIStyle = WinXP
    end
    object btClose: TsuiButton
      Left = 690
      Top = 66
      Width = 84
      Height = 27
      Action = atClose
      TabOrder = 10
      UIStyle = WinXP
    end
    object dgMemberRecFind: TwwDBGrid
      Left = 12
      Top = 102
      Width = 796
      Height = 404
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
      PopupMenu = pmMemberRec
      ReadOnly = True
      TabOrder = 11
      UseTFields = False
      Selected.Strings = (
        'MemberCode'#9'10'#9'会员编号'#9'F'
        'MemberName'#9'8'#9'会员名称'#9'F'
        'ExchangeDateTime'#9'19'#9'交易时间'#9'F'
        'ChalkItUpDateTime'#9'19'#9'记账时间'#9'F'
        'ExchangeMoney'#9'16'#9'交易金额'#9'F'
        'OrderID'#9'15'#9'交易订单'#9'F'
        'COEMPName'#9'8'#9'记账人员'#9'F'
        'IsChalkItUp'#9'8'#9'记账状态'#9'F'
        'ExchangeType'#9'8'#9'交易类型'#9'F')
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '查询(F5)'
      OnExecute = atOKExecute
    end
    object atPrint: TAction
      Caption = '打印(F3)'
      ShortCut = 114
      OnExecute = atPrintExecute
    end
    object atReadCard: TAction
      Caption = '读卡'
      OnExecute = atReadCardExecute
    end
    object atSelectState: TAction
      Caption = '选择类型'
      OnExecute = atSelectStateExecute
    end
    object atCheckOut: TAction
      Caption = '结账(F6)'
      ShortCut = 117
    end
  end
  object pmMemberRec: TsuiPopupMenu
    Left = 380
    Top = 80
    object N2: TMenuItem
      Action = atCheckOut
    end
  end
end
