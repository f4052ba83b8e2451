inherited MemberStoreExitRecRep: TMemberStoreExitRecRep
  Caption = '会员卡交易明细报表'
  inherited dcQP: TReport
    inherited PageHeaderBand1: TReportBand
      Height = 84
      object qrTitle: TReportLabel
        Left = 0
        Top = 4
        Width = 750
        Height = 28
        Alignment = taCenter
        Caption = '会员卡交易明细报表'
        Font.Charset = GB2312_CHARSET
        Font.Height = -21
        Font.Name = '宋体'
        Font.Style = [fsBold]
      end
      object qlbBeginCaption: TReportLabel
        Left = 0
        Top = 38
        Width = 64
        Height = 16
        Caption = '查询时间：'
      end
      object qlbBeginDate: TReportLabel
        Left = 64
        Top = 38
        Width = 300
        Height = 16
        Caption = ''
      end
      object qlbHeadMemberCode: TReportLabel
        Left = 0
        Top = 62
        Width = 60
        Height = 16
        Alignment = taLeftJustify
        Caption = '会员编号'
      end
      object qlbHeadMemberName: TReportLabel
        Left = 62
        Top = 62
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        Caption = '会员名称'
      end
      object qlbHeadExchangeDateTime: TReportLabel
        Left = 114
        Top = 62
        Width = 122
        Height = 16
        Alignment = taLeftJustify
        Caption = '交易时间'
      end
      object qlbHeadChalkItUpDateTime: TReportLabel
        Left = 240
        Top = 62
        Width = 122
        Height = 16
        Alignment = taLeftJustify
        Caption = '记帐时间'
      end
      object qlbHeadExchangeMoney: TReportLabel
        Left = 364
        Top = 62
        Width = 106
        Height = 16
        Alignment = taRightJustify
        Caption = '交易金额'
      end
      object qlbHeadOrderID: TReportLabel
        Left = 476
        Top = 62
        Width = 112
        Height = 16
        Alignment = taLeftJustify
        Caption = '交易订单'
      end
      object qlbHeadCOEMPName: TReportLabel
        Left = 594
        Top = 62
        Width = 52
        Height = 16
        Alignment = taLeftJustify
        Caption = '记账人员'
      end
      object qlbHeadIsChalkItUp: TReportLabel
        Left = 648
        Top = 62
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        Caption = '记账状态'
      end
      object qlbHeadExchangeType: TReportLabel
        Left = 700
        Top = 62
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        Caption = '交易类型'
      end
      object shHeadLine: TReportShape
        Left = 0
        Top = 78
        Width = 750
        Height = 4
        Shape = rsHorLine
      end
    end
    inherited DetailBand1: TReportBand
      object qdtMemberCode: TReportDBText
        Left = 0
        Top = 2
        Width = 60
        Height = 16
        Alignment = taLeftJustify
        DataField = 'MemberCode'
      end
      object qdtMemberName: TReportDBText
        Left = 62
        Top = 2
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        DataField = 'MemberName'
      end
      object qdtExchangeDateTime: TReportDBText
        Left = 114
        Top = 2
        Width = 122
        Height = 16
        Alignment = taLeftJustify
        DataField = 'ExchangeDateTime'
      end
      object qdtChalkItUpDateTime: TReportDBText
        Left = 240
        Top = 2
        Width = 122
        Height = 16
        Alignment = taLeftJustify
        DataField = 'ChalkItUpDateTime'
      end
      object qdtExchangeMoney: TReportDBText
        Left = 364
        Top = 2
        Width = 106
        Height = 16
        Alignment = taRightJustify
        DataField = 'ExchangeMoney'
        Mask = '0.00'
      end
      object qdtOrderID: TReportDBText
        Left = 476
        Top = 2
        Width = 112
        Height = 16
        Alignment = taLeftJustify
        DataField = 'OrderID'
      end
      object qdtCOEMPName: TReportDBText
        Left = 594
        Top = 2
        Width = 52
        Height = 16
        Alignment = taLeftJustify
        DataField = 'COEMPName'
      end
      object qdtIsChalkItUp: TReportDBText
        Left = 648
        Top = 2
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        DataField = 'IsChalkItUp'
      end
      object qdtExchangeType: TReportDBText
        Left = 700
        Top = 2
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        DataField = 'ExchangeType'
      end
    end
    object SummaryBand1: TReportBand
      Left = 0
      Top = 300
      Width = 794
      Height = 30
      BandType = rbSummary
      object shSumLine: TReportShape
        Left = 0
        Top = 0
        Width = 750
        Height = 4
        Shape = rsHorLine
      end
      object qlbCountCaption1: TReportLabel
        Left = 250
        Top = 8
        Width = 64
        Height = 16
        Caption = '订单数量：'
      end
      object SumMenuNum1: TReportLabel
        Left = 314
        Top = 8
        Width = 60
        Height = 16
        Caption = '0'
      end
      object qlbSumCaption1: TReportLabel
        Left = 400
        Top = 8
        Width = 64
        Height = 16
        Caption = '合计金额：'
      end
      object SUMTotalPrice1: TReportLabel
        Left = 464
        Top = 8
        Width = 200
        Height = 16
        Caption = '0.00'
      end
    end
  end
end
