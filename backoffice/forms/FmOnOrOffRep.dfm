inherited OnOrOffRepForm: TOnOrOffRepForm
  Left = 220
  Top = 120
  Caption = '在店/离店消费明细'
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
    OnChange = suiPageControl1Change
    object tsOn: TsuiTabSheet
      Caption = '在店消费明细'
      object plOn: TPanel
        Left = 0
        Top = 0
        Width = 792
        Height = 40
        Align = alTop
        BevelOuter = bvNone
        ParentColor = True
        TabOrder = 0
        object lbOnPeriod: TLabel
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
        object lbOnTo: TLabel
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
        object btOnFind: TsuiButton
          Left = 312
          Top = 7
          Width = 70
          Height = 27
          Action = atFind1
          TabOrder = 2
          UIStyle = WinXP
        end
        object btOnPrint: TsuiButton
          Left = 388
          Top = 7
          Width = 70
          Height = 27
          Action = atPrint1
          TabOrder = 3
          UIStyle = WinXP
        end
        object btOnClose: TsuiButton
          Left = 464
          Top = 7
          Width = 70
          Height = 27
          Action = atClose1
          TabOrder = 4
          UIStyle = WinXP
        end
      end
      object OnGrid: TDBGridEh
        Left = 0
        Top = 40
        Width = 792
        Height = 468
        Align = alClient
        DataSource = dsOnOrderInfo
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
        OnGetFooterParams = OnGridGetFooterParams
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
            Width = 84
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
            Width = 84
          end
          item
            EditButtons = <>
            FieldName = 'SettleEMPName'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '结账人员'
            Width = 70
          end>
      end
    end
    object tsOff: TsuiTabSheet
      Caption = '离店消费明细'
      object plOff: TPanel
        Left = 0
        Top = 0
        Width = 792
        Height = 40
        Align = alTop
        BevelOuter = bvNone
        ParentColor = True
        TabOrder = 0
        object lbOffPeriod: TLabel
          Left = 8
          Top = 14
          Width = 60
          Height = 12
          Caption = '查询时间：'
        end
        object dtBeginDateOFF: TDateTimePicker
          Left = 70
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 0
        end
        object lbOffTo: TLabel
          Left = 176
          Top = 14
          Width = 12
          Height = 12
          Caption = '至'
        end
        object dtEndDateOFF: TDateTimePicker
          Left = 192
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 1
        end
        object btOffFind: TsuiButton
          Left = 312
          Top = 7
          Width = 70
          Height = 27
          Action = atFind1
          TabOrder = 2
          UIStyle = WinXP
        end
        object btOffPrint: TsuiButton
          Left = 388
          Top = 7
          Width = 70
          Height = 27
          Action = atPrint1
          TabOrder = 3
          UIStyle = WinXP
        end
        object btOffClose: TsuiButton
          Left = 464
          Top = 7
          Width = 70
          Height = 27
          Action = atClose1
          TabOrder = 4
          UIStyle = WinXP
        end
      end
      object OffGrid: TDBGridEh
        Left = 0
        Top = 40
        Width = 792
        Height = 468
        Align = alClient
        DataSource = dsOffOrderInfo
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
        OnGetFooterParams = OffGridGetFooterParams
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
            Width = 84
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
            Width = 84
          end
          item
            EditButtons = <>
            FieldName = 'SettleEMPName'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '结账人员'
            Width = 70
          end>
      end
    end
  end
  object asOnOrderInfo: TADOQuery
    CursorType = ctStatic
    SQL.Strings = (
      'select * from OrderInfo')
    Left = 620
    Top = 8
  end
  object dsOnOrderInfo: TDataSource
    DataSet = asOnOrderInfo
    Left = 620
    Top = 56
  end
  object asOffOrderInfo: TADOQuery
    CursorType = ctStatic
    SQL.Strings = (
      'select * from OrderInfo')
    Left = 660
    Top = 8
  end
  object dsOffOrderInfo: TDataSource
    DataSet = asOffOrderInfo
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
      ShortCut = 114
      OnExecute = atPrint1Execute
    end
    object atClose1: TAction
      Caption = '关闭'
      ShortCut = 115
      OnExecute = atClose1Execute
    end
  end
end
