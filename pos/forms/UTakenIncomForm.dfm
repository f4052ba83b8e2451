inherited TakenIncomForm: TTakenIncomForm
  Left = 240
  Top = 140
  Caption = '代金劵管理'
  ClientHeight = 520
  ClientWidth = 780
  Position = poScreenCenter
  object pcTakenIncom: TsuiPageControl
    Left = 0
    Top = 0
    Width = 780
    Height = 520
    Align = alClient
    UIStyle = WinXP
    TabOrder = 0
    OnChange = pcTakenIncomChange
    object tsTakenIncom: TsuiTabSheet
      Caption = '代金劵管理'
      object pltsTakenIncom: TPanel
        Left = 0
        Top = 0
        Width = 772
        Height = 40
        Align = alTop
        BevelOuter = bvNone
        ParentColor = True
        TabOrder = 0
        object Label1: TLabel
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
        object Label2: TLabel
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
        object btVoucher1: TsuiButton
          Left = 312
          Top = 7
          Width = 70
          Height = 27
          Action = atFind1
          TabOrder = 2
          UIStyle = WinXP
        end
        object btVoucher2: TsuiButton
          Left = 388
          Top = 7
          Width = 70
          Height = 27
          Action = atClose1
          TabOrder = 3
          UIStyle = WinXP
        end
        object btVoucher3: TsuiButton
          Left = 464
          Top = 7
          Width = 70
          Height = 27
          Action = atPrint1
          TabOrder = 4
          UIStyle = WinXP
        end
        object btVoucher4: TsuiButton
          Left = 540
          Top = 7
          Width = 70
          Height = 27
          Action = atAdd
          TabOrder = 5
          UIStyle = WinXP
        end
        object btVoucher5: TsuiButton
          Left = 616
          Top = 7
          Width = 70
          Height = 27
          Action = atEdit
          TabOrder = 6
          UIStyle = WinXP
        end
        object btVoucher6: TsuiButton
          Left = 692
          Top = 7
          Width = 70
          Height = 27
          Action = atDelete
          TabOrder = 7
          UIStyle = WinXP
        end
      end
      object TakenIncomTableGrid: TDBGridEh
        Left = 0
        Top = 40
        Width = 772
        Height = 440
        Align = alClient
        EvenRowColor = 16119285
        Flat = False
        FooterColor = 14072485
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
        OnDblClick = TakenIncomTableGridDblClick
        OnGetFooterParams = GridGetFooterParams
        Columns = <
          item
            EditButtons = <>
            FieldName = 'TokenIncomeID'
            Footer.ValueType = fvtStaticText
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '代金劵编号'
            Width = 150
          end
          item
            DisplayFormat = '0.00'
            EditButtons = <>
            FieldName = 'TokenIncome'
            Footer.DisplayFormat = '0.00'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '代金劵面值'
            Width = 120
          end
          item
            EditButtons = <>
            FieldName = 'RelDateTime'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '发放时间'
            Width = 120
          end
          item
            EditButtons = <>
            FieldName = 'TokenIncomeState'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '是否有效'
            Width = 80
          end
          item
            EditButtons = <>
            FieldName = 'UsedOrderID'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '使用订单'
            Width = 130
          end
          item
            EditButtons = <>
            FieldName = 'Remarks'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '说明'
            Width = 256
          end>
      end
    end
    object tsTakenIncomRec: TsuiTabSheet
      Caption = '代金卷使用明细表'
      object pltsTakenIncomRec: TPanel
        Left = 0
        Top = 0
        Width = 772
        Height = 40
        Align = alTop
        BevelOuter = bvNone
        ParentColor = True
        TabOrder = 0
        object Label3: TLabel
          Left = 8
          Top = 14
          Width = 60
          Height = 12
          Caption = '查询时间：'
        end
        object dtBeginDateRec: TDateTimePicker
          Left = 70
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 0
        end
        object Label4: TLabel
          Left = 176
          Top = 14
          Width = 12
          Height = 12
          Caption = '至'
        end
        object dtEndDateRec: TDateTimePicker
          Left = 192
          Top = 10
          Width = 100
          Height = 20
          Format = 'yyyy-MM-dd'
          TabOrder = 1
        end
        object btRecord1: TsuiButton
          Left = 312
          Top = 7
          Width = 70
          Height = 27
          Action = atFind1
          TabOrder = 2
          UIStyle = WinXP
        end
        object btRecord2: TsuiButton
          Left = 388
          Top = 7
          Width = 70
          Height = 27
          Action = atClose1
          TabOrder = 3
          UIStyle = WinXP
        end
        object btRecord3: TsuiButton
          Left = 464
          Top = 7
          Width = 70
          Height = 27
          Action = atPrint1
          TabOrder = 4
          UIStyle = WinXP
        end
        object btRecord4: TsuiButton
          Left = 540
          Top = 7
          Width = 70
          Height = 27
          Action = atDeleteTRec
          TabOrder = 5
          UIStyle = WinXP
        end
      end
      object TakenIncomTableRecGrid: TDBGridEh
        Left = 0
        Top = 40
        Width = 772
        Height = 440
        Align = alClient
        EvenRowColor = 16119285
        Flat = False
        FooterColor = 14072485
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
        OnGetFooterParams = GridGetFooterParams
        Columns = <
          item
            EditButtons = <>
            FieldName = 'AutoID'
            Footer.ValueType = fvtStaticText
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '记录序号'
            Width = 72
          end
          item
            EditButtons = <>
            FieldName = 'TokenIncomeID'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '代金劵编号'
            Width = 90
          end
          item
            DisplayFormat = '0.00'
            EditButtons = <>
            FieldName = 'TokenIncome'
            Footer.DisplayFormat = '0.00'
            Footer.ValueType = fvtSum
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '代金劵面值'
            Width = 80
          end
          item
            EditButtons = <>
            FieldName = 'MemberCode'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '会员编号'
            Width = 90
          end
          item
            EditButtons = <>
            FieldName = 'MemberName'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '会员名称'
            Width = 80
          end
          item
            EditButtons = <>
            FieldName = 'UseDateTime'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '使用时间'
            Width = 130
          end
          item
            EditButtons = <>
            FieldName = 'OrderID'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '订单编号'
            Width = 132
          end
          item
            EditButtons = <>
            FieldName = 'Remarks'
            Footers = <>
            Title.Alignment = taCenter
            Title.Caption = '说明'
            Width = 90
          end>
      end
    end
  end
  object alTakenIncom: TActionList
    Left = 700
    Top = 8
    object atFind1: TAction
      Caption = '查询'
      ShortCut = 116
      OnExecute = atFind1Execute
    end
    object atClose1: TAction
      Caption = '关闭'
      ShortCut = 115
      OnExecute = atClose1Execute
    end
    object atPrint1: TAction
      Caption = '打印'
      ShortCut = 114
      OnExecute = atPrint1Execute
    end
    object atAdd: TAction
      Caption = '增加'
      OnExecute = atAddExecute
    end
    object atEdit: TAction
      Caption = '修改'
      OnExecute = atEditExecute
    end
    object atDelete: TAction
      Caption = '删除'
      OnExecute = atDeleteExecute
    end
    object atDeleteTRec: TAction
      Caption = '删除'
      OnExecute = atDeleteTRecExecute
    end
  end
end
