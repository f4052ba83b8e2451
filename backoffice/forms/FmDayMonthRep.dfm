inherited DayMonthRepForm: TDayMonthRepForm
  Left = 220
  Top = 120
  Caption = '日/月营业报表'
  ClientHeight = 540
  ClientWidth = 800
  Position = poScreenCenter
  object suiPageControl1: TsuiPageControl
    Left = 0
    Top = 0
    Width = 800
    Height = 540
    Align = alClient
    UIStyle = WinXP
    TabOrder = 0
    object tsDay: TsuiTabSheet
      Caption = '日营业报表'
      object plDay: TPanel
        Left = 0
        Top = 0
        Width = 792
        Height = 40
        Align = alTop
        BevelOuter = bvNone
        ParentColor = True
        TabOrder = 0
        object lbDayPeriod: TLabel
          Left = 8
          Top = 14
          Width = 60
          Height = 12
          Caption = '查询时间：'
        end
        object dtBeginDate: TDateTimePicker
          Left = 70
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 0
        end
        object lbDayTo: TLabel
          Left = 176
          Top = 14
          Width = 12
          Height = 12
          Caption = '至'
        end
        object dtEndDate: TDateTimePicker
          Left = 192
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 1
        end
        object lbDayState: TLabel
          Left = 306
          Top = 14
          Width = 54
          Height = 12
          Caption = '账单状态:'
        end
        object cbOrderState: TsuiComboBox
          Left = 362
          Top = 10
          Width = 80
          Height = 20
          ItemHeight = 12
          Style = csDropDownList
          TabOrder = 2
          UIStyle = WinXP
        end
        object lbDayFront: TLabel
          Left = 450
          Top = 14
          Width = 30
          Height = 12
          Caption = '机号:'
        end
        object cbFrontID: TsuiComboBox
          Left = 482
          Top = 10
          Width = 64
          Height = 20
          ItemHeight = 12
          Style = csDropDownList
          TabOrder = 3
          UIStyle = WinXP
        end
        object btDayFind: TsuiButton
          Left = 556
          Top = 7
          Width = 70
          Height = 27
          Action = atFind1
          TabOrder = 4
          UIStyle = WinXP
        end
        object btDayPrint: TsuiButton
          Left = 632
          Top = 7
          Width = 70
          Height = 27
          Action = atPrint1
          TabOrder = 5
          UIStyle = WinXP
        end
        object btDayClose: TsuiButton
          Left = 708
          Top = 7
          Width = 70
          Height = 27
          Action = atClose1
          TabOrder = 6
          UIStyle = WinXP
        end
      end
      object DayGrid: TDBGridEh
        Left = 0
        Top = 40
        Width = 792
        Height = 468
        Align = alClient
        DataSource = dsOrderInfo
        EvenRowColor = 15851156
        Flat = False
        FooterColor = clYellow
        FooterFont.Charset = GB2312_CHARSET
        FooterFont.Color = clNavy
        FooterFont.Height = -12
        FooterFont.Name = '宋体'
        FooterRowCount = 1
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
        ReadOnly = True
        SumList.Active = True
        TabOrder = 1
        TitleFont.Charset = GB2312_CHARSET
        TitleFont.Height = -12
        TitleFont.Name = '宋体'
        OnGetFooterParams = DayGridGetFooterParams
        Columns = <
          item
            EditButtons = <>
            FieldName = 'OrderID'
            Footer.ValueType = fvtStaticText
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '订单编号'
            Width = 132
          end
          item
            EditButtons = <>
            FieldName = 'TableName6'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '餐桌'
            Width = 70
          end
          item
            EditButtons = <>
            FieldName = 'SettleTime'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '结账时间'
            Width = 124
          end
          item
            EditButtons = <>
            FieldName = 'CustomInfo'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '顾客信息'
            Width = 100
          end
          item
            EditButtons = <>
            FieldName = 'CustomHumans'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '人数'
            Width = 50
          end
          item
            EditButtons = <>
            FieldName = 'OrderState'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '订单状态'
            Width = 62
          end
          item
            DisplayFormat = '#0.00'
            EditButtons = <>
            FieldName = 'AR'
            Footer.DisplayFormat = '#0.00'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '消费金额'
            Width = 76
          end
          item
            DisplayFormat = '#0.00'
            EditButtons = <>
            FieldName = 'NetPayment'
            Footer.DisplayFormat = '#0.00'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '实付金额'
            Width = 76
          end
          item
            EditButtons = <>
            FieldName = 'SettleEMPName'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '结账人员'
            Width = 70
          end
          item
            EditButtons = <>
            FieldName = 'FrontID'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '机号'
            Width = 40
          end>
      end
    end
    object tsMonth: TsuiTabSheet
      Caption = '月营业报表'
      object plMonth: TPanel
        Left = 0
        Top = 0
        Width = 792
        Height = 40
        Align = alTop
        BevelOuter = bvNone
        ParentColor = True
        TabOrder = 0
        object cbYear: TsuiComboBox
          Left = 8
          Top = 10
          Width = 64
          Height = 20
          ItemHeight = 12
          Style = csDropDown
          TabOrder = 0
          UIStyle = WinXP
        end
        object lbYear: TLabel
          Left = 76
          Top = 14
          Width = 12
          Height = 12
          Caption = '年'
        end
        object cbMon: TsuiComboBox
          Left = 92
          Top = 10
          Width = 44
          Height = 20
          ItemHeight = 12
          Style = csDropDown
          TabOrder = 1
          UIStyle = WinXP
          Items.Strings = (
            '01'
            '02'
            '03'
            '04'
            '05'
            '06'
            '07'
            '08'
            '09'
            '10'
            '11'
            '12')
        end
        object lbMon: TLabel
          Left = 140
          Top = 14
          Width = 12
          Height = 12
          Caption = '月'
        end
        object lbMonState: TLabel
          Left = 164
          Top = 14
          Width = 54
          Height = 12
          Caption = '账单状态:'
        end
        object cbMonOrderState: TsuiComboBox
          Left = 220
          Top = 10
          Width = 90
          Height = 20
          ItemHeight = 12
          Style = csDropDownList
          TabOrder = 2
          UIStyle = WinXP
        end
        object lbMonFront: TLabel
          Left = 318
          Top = 14
          Width = 30
          Height = 12
          Caption = '机号:'
        end
        object cbMonFrontID: TsuiComboBox
          Left = 350
          Top = 10
          Width = 64
          Height = 20
          ItemHeight = 12
          Style = csDropDownList
          TabOrder = 3
          UIStyle = WinXP
        end
        object btMonFind: TsuiButton
          Left = 424
          Top = 7
          Width = 70
          Height = 27
          Action = atFind1
          TabOrder = 4
          UIStyle = WinXP
        end
        object btMonPrint: TsuiButton
          Left = 500
          Top = 7
          Width = 70
          Height = 27
          Action = atMonPrint
          TabOrder = 5
          UIStyle = WinXP
        end
        object btMonClose: TsuiButton
          Left = 576
          Top = 7
          Width = 70
          Height = 27
          Action = atClose1
          TabOrder = 6
          UIStyle = WinXP
        end
      end
      object MonthGrid: TDBGridEh
        Left = 0
        Top = 40
        Width = 792
        Height = 468
        Align = alClient
        DataSource = dsMonthOrderInfo
        EvenRowColor = 15851156
        Flat = False
        FooterColor = clYellow
        FooterFont.Charset = GB2312_CHARSET
        FooterFont.Color = clNavy
        FooterFont.Height = -12
        FooterFont.Name = '宋体'
        FooterRowCount = 1
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
        ReadOnly = True
        SumList.Active = True
        TabOrder = 1
        TitleFont.Charset = GB2312_CHARSET
        TitleFont.Height = -12
        TitleFont.Name = '宋体'
        OnGetFooterParams = DayGridGetFooterParams
        Columns = <
          item
            EditButtons = <>
            FieldName = 'OrderID'
            Footer.ValueType = fvtStaticText
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '订单编号'
            Width = 132
          end
          item
            EditButtons = <>
            FieldName = 'TableName6'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '餐桌'
            Width = 70
          end
          item
            EditButtons = <>
            FieldName = 'SettleTime'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '结账时间'
            Width = 124
          end
          item
            EditButtons = <>
            FieldName = 'CustomInfo'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '顾客信息'
            Width = 100
          end
          item
            EditButtons = <>
            FieldName = 'CustomHumans'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '人数'
            Width = 50
          end
          item
            EditButtons = <>
            FieldName = 'OrderState'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '订单状态'
            Width = 62
          end
          item
            DisplayFormat = '#0.00'
            EditButtons = <>
            FieldName = 'AR'
            Footer.DisplayFormat = '#0.00'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '消费金额'
            Width = 76
          end
          item
            DisplayFormat = '#0.00'
            EditButtons = <>
            FieldName = 'NetPayment'
            Footer.DisplayFormat = '#0.00'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '实付金额'
            Width = 76
          end
          item
            EditButtons = <>
            FieldName = 'SettleEMPName'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '结账人员'
            Width = 70
          end
          item
            EditButtons = <>
            FieldName = 'FrontID'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '机号'
            Width = 40
          end>
      end
    end
  end
  object asOrderInfo: TADOQuery
    CursorType = ctStatic
    SQL.Strings = (
      'select * from OrderInfo')
    Left = 620
    Top = 8
  end
  object dsOrderInfo: TDataSource
    DataSet = asOrderInfo
    Left = 620
    Top = 56
  end
  object asMonthOrderInfo: TADOQuery
    CursorType = ctStatic
    SQL.Strings = (
      'select * from OrderInfo')
    Left = 660
    Top = 8
  end
  object dsMonthOrderInfo: TDataSource
    DataSet = asMonthOrderInfo
    Left = 660
    Top = 56
  end
  object alRep: TActionList
    Left = 700
    Top = 8
    object atFind1: TAction
      Caption = '查询'
      ShortCut = 116
      OnExecute = atFind1Execute
    end
    object atPrint1: TAction
      Caption = '打印'
      OnExecute = atPrint1Execute
    end
    object atMonPrint: TAction
      Caption = '打印'
      OnExecute = atMonPrintExecute
    end
    object atClose1: TAction
      Caption = '关闭'
      ShortCut = 115
      OnExecute = atClose1Execute
    end
  end
end
