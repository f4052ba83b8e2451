object RepBaseForm: TRepBaseForm
  Left = 0
  Top = 0
  Width = 820
  Height = 600
  Caption = 'RepBaseForm'
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '宋体'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 12
  object dcQP: TReport
    Left = 0
    Top = 0
    Width = 794
    Height = 500
    BeforePrint = FormShow
    ReportTitle = 'Zelto软件Harvo报表'
    object PageHeaderBand1: TReportBand
      Left = 0
      Top = 0
      Width = 794
      Height = 24
      BandType = rbPageHeader
      object qlbRightHeader: TReportLabel
        Left = 520
        Top = 4
        Width = 200
        Height = 16
        Alignment = taRightJustify
        Caption = 'qlbRightHeader'
      end
    end
    object DetailBand1: TReportBand
      Left = 0
      Top = 200
      Width = 794
      Height = 20
      BandType = rbDetail
    end
    object PageFooterBand1: TReportBand
      Left = 0
      Top = 400
      Width = 794
      Height = 26
      BandType = rbPageFooter
      object qlbPrintTimeCaption: TReportLabel
        Left = 0
        Top = 6
        Width = 60
        Height = 16
        Caption = '打印时间：'
      end
      object qsdPrintTime: TReportSysData
        Left = 62
        Top = 6
        Width = 150
        Height = 16
        Data = rsDateTime
      end
      object qsdPageNumber: TReportSysData
        Left = 290
        Top = 6
        Width = 50
        Height = 16
        Alignment = taRightJustify
        Data = rsPageNumber
        Text = '第'
      end
      object qlbPageWord: TReportLabel
        Left = 342
        Top = 6
        Width = 20
        Height = 16
        Caption = '页'
      end
      object qlbUserCaption: TReportLabel
        Left = 420
        Top = 6
        Width = 50
        Height = 16
        Caption = '制表人：'
      end
      object qlbUserName: TReportLabel
        Left = 470
        Top = 6
        Width = 90
        Height = 16
        Caption = 'qlbUserName'
      end
      object qlbPrintSys: TReportLabel
        Left = 560
        Top = 6
        Width = 160
        Height = 16
        Alignment = taRightJustify
        Caption = '制表ZeltoHarvo系统'
      end
    end
  end
end
