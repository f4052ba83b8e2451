inherited MemberMainForm: TMemberMainForm
  Caption = '会员管理'
  ClientHeight = 534
  ClientWidth = 820
  inherited suBaseForm: TsuiForm
    Width = 820
    Height = 534
    Caption = '会员管理'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 2
      end>
    object suiPCSysSet: TsuiPageControl
      Left = 8
      Top = 34
      Width = 804
      Height = 492
      UIStyle = WinXP
      TabOrder = 0
      OnChange = suiPCSysSetChange
      object suiTSTableInfo: TsuiTabSheet
        Caption = '会员信息维护'
        object wwDBGrid1: TwwDBGrid
          Left = 8
          Top = 8
          Width = 784
          Height = 392
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
          ReadOnly = True
          TabOrder = 0
          TitleColor = 14072485
          UseTFields = False
          OnDblClick = atEditMemberInfoExecute
          Selected.Strings = (
            'MemberCode'#9'12'#9'会员编号'#9'F'
            'MemberName'#9'12'#9'会员名称'#9'F'
            'MobilePhone'#9'11'#9'移动电话'#9'F'
            'MemDiscount'#9'6'#9'打折'#9'F'
            'ConsumeSum'#9'8'#9'消费累积'#9'F'
            'CurPaySum'#9'8'#9'当前积分'#9'F'
            'UserState'#9'8'#9'用户状态'#9'F'
            'MemTypeName'#9'10'#9'会员等级'#9'F'
            'StoreMoney'#9'12'#9'会员可用金额'#9'F'
            'MemberSex'#9'4'#9'性别'#9'F'
            'ValidDate'#9'10'#9'有效时间'#9'F'
            'MemBirthday'#9'10'#9'会员生日'#9'F')
        end
        object btAddMember: TsuiButton
          Left = 8
          Top = 406
          Width = 84
          Height = 27
          Action = atAddMemberInfo
          TabOrder = 1
          UIStyle = WinXP
        end
        object btEditMember: TsuiButton
          Left = 98
          Top = 406
          Width = 84
          Height = 27
          Action = atEditMemberInfo
          TabOrder = 2
          UIStyle = WinXP
        end
        object btDeleteMember: TsuiButton
          Left = 188
          Top = 406
          Width = 84
          Height = 27
          Action = atDeleteMemberInfo
          TabOrder = 3
          UIStyle = WinXP
        end
      end
      object suiTabSheet2: TsuiTabSheet
        Caption = '会员消费信息查询'
        object Label1: TLabel
          Left = 8
          Top = 16
          Width = 48
          Height = 12
          Caption = '订单号：'
        end
        object etOrderID: TsuiEdit
          Left = 58
          Top = 12
          Width = 130
          Height = 20
          TabOrder = 0
          UIStyle = WinXP
        end
        object Label2: TLabel
          Left = 200
          Top = 16
          Width = 60
          Height = 12
          Caption = '查询时间：'
        end
        object dtBeginDate: TDateTimePicker
          Left = 262
          Top = 12
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 1
        end
        object Label3: TLabel
          Left = 368
          Top = 16
          Width = 12
          Height = 12
          Caption = '至'
        end
        object dtEndDate: TDateTimePicker
          Left = 384
          Top = 12
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 2
        end
        object btFindOrder: TsuiButton
          Left = 496
          Top = 9
          Width = 84
          Height = 27
          Action = atFindMemberOrderInfo
          TabOrder = 3
          UIStyle = WinXP
        end
        object btPrint: TsuiButton
          Left = 586
          Top = 9
          Width = 84
          Height = 27
          Action = atPrint
          TabOrder = 4
          UIStyle = WinXP
        end
        object dgOrderInfo: TwwDBGrid
          Left = 8
          Top = 42
          Width = 784
          Height = 200
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
          ReadOnly = True
          TabOrder = 5
          TitleColor = 14072485
          UseTFields = False
          OnClick = dgOrderInfoCellClick
          Selected.Strings = (
            'MemberCode'#9'10'#9'会员编号'#9'F'
            'MemberName'#9'8'#9'会员名称'#9'F'
            'OrderID'#9'15'#9'订单编号'#9'F'
            'TableName6'#9'8'#9'餐桌'#9'F'
            'EMPName'#9'8'#9'服务员'#9'F'
            'SettleTime'#9'19'#9'结账时间'#9'F'
            'CustomHumans'#9'4'#9'人数'#9'F'
            'TotalPreferential'#9'8'#9'签单优惠'#9'F'
            'AR'#9'8'#9'应收金额'#9'F'
            'TakenPaidUpM'#9'8'#9'实收金额'#9'F'
            'OrderState'#9'8'#9'订单状态'#9'F')
        end
        object dgTableOrderList: TwwDBGrid
          Left = 8
          Top = 250
          Width = 784
          Height = 186
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
          ReadOnly = True
          TabOrder = 6
          TitleColor = 14072485
          UseTFields = False
          Selected.Strings = (
            'SubTableName6'#9'8'#9'餐台'#9'F'
            'TypeName'#9'8'#9'类别名称'#9'F'
            'MenuID'#9'8'#9'商品编码'#9'F'
            'MenuName'#9'14'#9'商品名称'#9'F'
            'Price'#9'7'#9'单价'#9'F'
            'MenuNum'#9'5'#9'数量'#9'F'
            'MenuUnit'#9'4'#9'单位'#9'F'
            'Discount'#9'7'#9'折扣'#9'F'
            'ARTotal'#9'8'#9'金额'#9'F'
            'OrderTime'#9'19'#9'消费时间'#9'F')
        end
      end
      object suiTabSheet5: TsuiTabSheet
        Caption = '会员生日查询'
        object Label4: TLabel
          Left = 8
          Top = 16
          Width = 60
          Height = 12
          Caption = '起始日期：'
        end
        object cbBeginMon: TsuiComboBox
          Left = 70
          Top = 12
          Width = 50
          Height = 20
          Style = csDropDownList
          ItemHeight = 12
          TabOrder = 0
          UIStyle = WinXP
          Items.Strings = (
            '1'
            '2'
            '3'
            '4'
            '5'
            '6'
            '7'
            '8'
            '9'
            '10'
            '11'
            '12')
        end
        object Label5: TLabel
          Left = 124
          Top = 16
          Width = 12
          Height = 12
          Caption = '月'
        end
        object cbBeginDay: TsuiSpinEdit
          Left = 140
          Top = 12
          Width = 50
          Height = 20
          MaxValue = 31
          MinValue = 1
          TabOrder = 1
          UIStyle = WinXP
          Value = 1
        end
        object Label6: TLabel
          Left = 194
          Top = 16
          Width = 12
          Height = 12
          Caption = '日'
        end
        object Label7: TLabel
          Left = 230
          Top = 16
          Width = 60
          Height = 12
          Caption = '截止日期：'
        end
        object cbEndMon: TsuiComboBox
          Left = 292
          Top = 12
          Width = 50
          Height = 20
          Style = csDropDownList
          ItemHeight = 12
          TabOrder = 2
          UIStyle = WinXP
          Items.Strings = (
            '1'
            '2'
            '3'
            '4'
            '5'
            '6'
            '7'
            '8'
            '9'
            '10'
            '11'
            '12')
        end
        object Label8: TLabel
          Left = 346
          Top = 16
          Width = 12
          Height = 12
          Caption = '月'
        end
        object cbEndDay: TsuiSpinEdit
          Left = 362
          Top = 12
          Width = 50
          Height = 20
          MaxValue = 31
          MinValue = 1
          TabOrder = 3
          UIStyle = WinXP
          Value = 1
        end
        object Label9: TLabel
          Left = 416
          Top = 16
          Width = 12
          Height = 12
          Caption = '日'
        end
        object btFindBirthday: TsuiButton
          Left = 450
          Top = 9
          Width = 84
          Height = 27
          Action = atFindMemberInfo
          TabOrder = 4
          UIStyle = WinXP
        end
        object wwDBGrid2: TwwDBGrid
          Left = 8
          Top = 42
          Width = 784
          Height = 394
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
          ReadOnly = True
          TabOrder = 5
          TitleColor = 14072485
          UseTFields = False
          DataSource = dsBirthday
          Selected.Strings = (
            'MemberCode'#9'12'#9'会员编号'#9'F'
            'MemberName'#9'12'#9'会员名称'#9'F'
            'MobilePhone'#9'11'#9'移动电话'#9'F'
            'MemberSex'#9'4'#9'性别'#9'F'
            'MemBirthday'#9'10'#9'会员生日'#9'F'
            'MemDiscount'#9'6'#9'打折率'#9'F'
            'ConsumeSum'#9'8'#9'消费累积'#9'F'
            'CurPaySum'#9'8'#9'当前积分'#9'F'
            'ValidDate'#9'10'#9'有效时间'#9'F'
            'UserState'#9'8'#9'用户状态'#9'F'
            'MemTypeName'#9'10'#9'会员等级'#9'F'
            'StoreMoney'#9'12'#9'会员可用金额'#9'F')
        end
      end
      object suiTabSheet1: TsuiTabSheet
        Caption = '会员设置'
        object cbIsICMember: TDBCheckBox
          Left = 8
          Top = 12
          Width = 300
          Height = 17
          Caption = '启用IC/ID卡管理会员（需安装IC/ID卡读卡器）'
          Color = clWhite
          DataField = 'IsICMember'
          ParentColor = False
          TabOrder = 0
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object cbMemberPaySum: TDBCheckBox
          Left = 8
          Top = 40
          Width = 120
          Height = 17
          Caption = '启用会员积分功能'
          Color = clWhite
          DataField = 'MemberPaySum'
          ParentColor = False
          TabOrder = 1
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object Label10: TLabel
          Left = 180
          Top = 42
          Width = 36
          Height = 12
          Caption = '每消费'
        end
        object etPaySumCoef: TsuiDBEdit
          Left = 218
          Top = 38
          Width = 50
          Height = 20
          DataField = 'PaySumCoef'
          TabOrder = 2
        end
        object Label11: TLabel
          Left = 272
          Top = 42
          Width = 48
          Height = 12
          Caption = '元积一分'
        end
        object cbAllowInput: TDBCheckBox
          Left = 8
          Top = 68
          Width = 192
          Height = 17
          Caption = '结账时不允许手动输入会员编号'
          Color = clWhite
          DataField = 'AllowInput'
          ParentColor = False
          TabOrder = 3
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object cbAllowNameFind: TDBCheckBox
          Left = 8
          Top = 96
          Width = 204
          Height = 17
          Caption = '结账时会员编号处可以按姓名查询'
          Color = clWhite
          DataField = 'AllowNameFind'
          ParentColor = False
          TabOrder = 4
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object Label12: TLabel
          Left = 8
          Top = 126
          Width = 96
          Height = 12
          Caption = '设置会员打折率为'
        end
        object etMemberDiscount: TsuiDBEdit
          Left = 106
          Top = 122
          Width = 50
          Height = 20
          DataField = 'MemberDiscount'
          TabOrder = 5
        end
        object cbBirthdayPrompt: TDBCheckBox
          Left = 8
          Top = 152
          Width = 144
          Height = 17
          Caption = '启用会员生日提前提示'
          Color = clWhite
          DataField = 'BirthdayPrompt'
          ParentColor = False
          TabOrder = 6
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object cbShowBirthPrompt: TDBCheckBox
          Left = 8
          Top = 180
          Width = 168
          Height = 17
          Caption = '系统运时显示生日提示窗口'
          Color = clWhite
          DataField = 'ShowBirthPrompt'
          ParentColor = False
          TabOrder = 7
          ValueChecked = 'True'
          ValueUnchecked = 'False'
        end
        object Label13: TLabel
          Left = 8
          Top = 210
          Width = 96
          Height = 12
          Caption = '生日提前提示天数'
        end
        object etPromptDay: TsuiDBEdit
          Left = 106
          Top = 206
          Width = 50
          Height = 20
          DataField = 'PromptDay'
          TabOrder = 8
        end
        object Label14: TLabel
          Left = 8
          Top = 240
          Width = 60
          Height = 12
          Caption = '读卡器接口'
        end
        object cbReaderIF: TsuiComboBox
          Left = 76
          Top = 236
          Width = 130
          Height = 20
          Style = csDropDownList
          ItemHeight = 12
          TabOrder = 9
          UIStyle = WinXP
          Items.Strings = (
            'USB接口读卡器'
            'COM1接口读卡器'
            'COM2接口读卡器'
            'COM3接口读卡器'
            'COM4接口读卡器'
            'COM5接口读卡器'
            'COM6接口读卡器')
        end
        object Label15: TLabel
          Left = 216
          Top = 240
          Width = 60
          Height = 12
          Caption = '读卡器类型'
        end
        object cbReaderType: TsuiComboBox
          Left = 284
          Top = 236
          Width = 100
          Height = 20
          Style = csDropDownList
          ItemHeight = 12
          TabOrder = 10
          UIStyle = WinXP
          Items.Strings = (
            'ZTD100'
            'ZTD101'
            'ZTD102'
            'ZTD103'
            'ZTD104')
        end
        object btSaveSysConf: TsuiButton
          Left = 8
          Top = 268
          Width = 84
          Height = 27
          Action = atSaveSysConfData
          TabOrder = 11
          UIStyle = WinXP
        end
        object mmReaderNote: TMemo
          Left = 400
          Top = 12
          Width = 392
          Height = 110
          Color = clInfoBk
          Lines.Strings = (
            'Harvo提示：请选对你购买的读卡器和接口'
            'ZTD100 [COM] Zelto读卡器'
            'ZTD101 [USB] Zelto读卡器'
            'ZTD102 [COM] Zelto读卡器'
            'ZTD103 [USB] Zelto读卡器'
            'ZTD104 [USB] Zelto读卡器')
          ReadOnly = True
          TabOrder = 12
          TabStop = False
        end
        object wwDBGrid4: TwwDBGrid
          Left = 400
          Top = 130
          Width = 392
          Height = 268
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
          ReadOnly = True
          TabOrder = 13
          TitleColor = 14072485
          UseTFields = False
          OnDblClick = atEditTypeExecute
          Selected.Strings = (
            'MemTypeID'#9'10'#9'等级编号'#9'F'
            'MemTypeName'#9'16'#9'会员等级'#9'F'
            'InitCurPaySum'#9'10'#9'初始积分'#9'F'
            'MemDiscount'#9'10'#9'打折比率'#9'F')
        end
        object btAddType: TsuiButton
          Left = 400
          Top = 406
          Width = 84
          Height = 27
          Action = atAddType
          TabOrder = 14
          UIStyle = WinXP
        end
        object btEditType: TsuiButton
          Left = 490
          Top = 406
          Width = 84
          Height = 27
          Action = atEditType
          TabOrder = 15
          UIStyle = WinXP
        end
        object btDeleteType: TsuiButton
          Left = 580
          Top = 406
          Width = 84
          Height = 27
          Action = atDeleteType
          TabOrder = 16
          UIStyle = WinXP
        end
      end
    end
  end
  object alMember: TActionList
    Left = 700
    Top = 8
    object atAddMemberInfo: TAction
      Caption = '增加'
      OnExecute = atAddMemberInfoExecute
    end
    object atEditMemberInfo: TAction
      Caption = '编辑'
      OnExecute = atEditMemberInfoExecute
    end
    object atDeleteMemberInfo: TAction
      Caption = '删除'
      OnExecute = atDeleteMemberInfoExecute
    end
    object atFindMemberInfo: TAction
      Caption = '查询'
      OnExecute = atFindMemberInfoExecute
    end
    object atSaveSysConfData: TAction
      Caption = '保存设置'
      OnExecute = atSaveSysConfDataExecute
    end
    object atFindMemberOrderInfo: TAction
      Caption = '查询'
      OnExecute = atFindMemberOrderInfoExecute
    end
    object atPrint: TAction
      Caption = '打印(F3)'
      ShortCut = 114
      OnExecute = atPrintExecute
    end
    object atAddType: TAction
      Caption = '增加'
      OnExecute = atAddTypeExecute
    end
    object atEditType: TAction
      Caption = '编辑'
      OnExecute = atEditTypeExecute
    end
    object atDeleteType: TAction
      Caption = '删除'
      OnExecute = atDeleteTypeExecute
    end
    object atModiCheckOutOrder: TAction
      Caption = '修改结帐订单'
    end
  end
  object asBirthday: TADOQuery
    Left = 660
    Top = 8
  end
  object dsBirthday: TDataSource
    DataSet = asBirthday
    Left = 620
    Top = 8
  end
end
