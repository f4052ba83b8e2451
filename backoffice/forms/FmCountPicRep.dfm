inherited CountPicRepForm: TCountPicRepForm
  Left = 200
  Top = 110
  Caption = '营业统计报表'
  ClientHeight = 560
  ClientWidth = 860
  Position = poScreenCenter
  object suiPageControl1: TsuiPageControl
    Left = 0
    Top = 0
    Width = 860
    Height = 560
    Align = alClient
    UIStyle = WinXP
    TabOrder = 0
    object tsDay: TsuiTabSheet
      Caption = '日营业统计报表'
      object plDay: TPanel
        Left = 0
        Top = 0
        Width = 852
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
          Caption = '统计时间：'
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
        object RDC1: TsuiRadioButton
          Left = 304
          Top = 12
          Width = 84
          Height = 17
          Caption = '统计客流量'
          TabOrder = 2
          UIStyle = WinXP
        end
        object RDC2: TsuiRadioButton
          Left = 392
          Top = 12
          Width = 84
          Height = 17
          Caption = '统计营业额'
          Checked = True
          TabOrder = 3
          UIStyle = WinXP
        end
        object cbD3D: TsuiCheckBox
          Left = 484
          Top = 12
          Width = 76
          Height = 17
          Caption = '三维效果'
          TabOrder = 4
          UIStyle = WinXP
          OnClick = cbD3DClick
        end
        object btFind: TsuiButton
          Left = 566
          Top = 7
          Width = 64
          Height = 27
          Action = atFind1
          TabOrder = 5
          UIStyle = WinXP
        end
        object btPrint: TsuiButton
          Left = 636
          Top = 7
          Width = 64
          Height = 27
          Action = atPrint1
          TabOrder = 6
          UIStyle = WinXP
        end
        object btClose: TsuiButton
          Left = 706
          Top = 7
          Width = 64
          Height = 27
          Action = atClose1
          TabOrder = 7
          UIStyle = WinXP
        end
        object suiButton4: TsuiButton
          Left = 776
          Top = 7
          Width = 64
          Height = 27
          Caption = '保存'
          TabOrder = 8
          UIStyle = WinXP
          OnClick = suiButton4Click
        end
      end
      object DaySellRep: TChart
        Left = 0
        Top = 40
        Width = 852
        Height = 488
        Align = alClient
        BevelOuter = bvNone
        Color = clWhite
        Title.Text.Strings = (
          '日营业统计报表')
      Legend.Visible = False
        View3D = False
        TabOrder = 1
        object Series1: TLineSeries
          SeriesColor = clRed
          Pointer.Visible = False
          XValues.Order = loAscending
        end
      end
    end
    object tsMonth: TsuiTabSheet
      Caption = '月营业统计报表'
      object plMonth: TPanel
        Left = 0
        Top = 0
        Width = 852
        Height = 40
        Align = alTop
        BevelOuter = bvNone
        ParentColor = True
        TabOrder = 0
        object cbYearB: TsuiComboBox
          Left = 8
          Top = 10
          Width = 60
          Height = 20
          ItemHeight = 12
          TabOrder = 0
          UIStyle = WinXP
        end
        object lbYearB: TLabel
          Left = 72
          Top = 14
          Width = 12
          Height = 12
          Caption = '年'
        end
        object cbMonB: TsuiComboBox
          Left = 88
          Top = 10
          Width = 44
          Height = 20
          ItemHeight = 12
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
        object lbMonB: TLabel
          Left = 136
          Top = 14
          Width = 30
          Height = 12
          Caption = '月 至'
        end
        object cbYearE: TsuiComboBox
          Left = 170
          Top = 10
          Width = 60
          Height = 20
          ItemHeight = 12
          TabOrder = 2
          UIStyle = WinXP
        end
        object lbYearE: TLabel
          Left = 234
          Top = 14
          Width = 12
          Height = 12
          Caption = '年'
        end
        object cbMonE: TsuiComboBox
          Left = 250
          Top = 10
          Width = 44
          Height = 20
          ItemHeight = 12
          TabOrder = 3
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
        object lbMonE: TLabel
          Left = 298
          Top = 14
          Width = 12
          Height = 12
          Caption = '月'
        end
        object RMC1: TsuiRadioButton
          Left = 322
          Top = 12
          Width = 84
          Height = 17
          Caption = '统计客流量'
          TabOrder = 4
          UIStyle = WinXP
        end
        object RMC2: TsuiRadioButton
          Left = 406
          Top = 12
          Width = 84
          Height = 17
          Caption = '统计营业额'
          Checked = True
          TabOrder = 5
          UIStyle = WinXP
        end
        object cbM3D: TsuiCheckBox
          Left = 492
          Top = 12
          Width = 76
          Height = 17
          Caption = '三维效果'
          TabOrder = 6
          UIStyle = WinXP
          OnClick = cbM3DClick
        end
        object btMonFind: TsuiButton
          Left = 566
          Top = 7
          Width = 64
          Height = 27
          Action = atFind1
          TabOrder = 7
          UIStyle = WinXP
        end
        object btMonPrint: TsuiButton
          Left = 636
          Top = 7
          Width = 64
          Height = 27
          Action = atMonPrint
          TabOrder = 8
          UIStyle = WinXP
        end
        object btMonClose: TsuiButton
          Left = 706
          Top = 7
          Width = 64
          Height = 27
          Action = atClose1
          TabOrder = 9
          UIStyle = WinXP
        end
        object suiButton5: TsuiButton
          Left = 776
          Top = 7
          Width = 64
          Height = 27
          Caption = '保存'
          TabOrder = 10
          UIStyle = WinXP
          OnClick = suiButton5Click
        end
      end
      object MonSellRep: TChart
        Left = 0
        Top = 40
        Width = 852
        Height = 488
        Align = alClient
        BevelOuter = bvNone
        Color = clWhite
        Title.Text.Strings = (
          '月营业统计报表')
      Foot.Visible = False
      Legend.Visible = False
        View3D = False
        TabOrder = 1
        object Series4: TLineSeries
          SeriesColor = 4227327
          Pointer.Visible = False
          XValues.Order = loAscending
        end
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
  object SavePicD: TSavePictureDialog
    Filter = 'Bitmaps (*.bmp)|*.bmp'
    Left = 660
    Top = 8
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
      OnExecute = btPrintClick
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
