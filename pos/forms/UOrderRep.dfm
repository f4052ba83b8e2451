inherited OrderRep: TOrderRep
  Caption = '消费明细报表'
  inherited dcQP: TReport
    DataSet = asOrderListFind
    inherited PageHeaderBand1: TReportBand
      Height = 84
      object qrTitle: TReportLabel
        Left = 0
        Top = 4
        Width = 680
        Height = 28
        Alignment = taCenter
        Caption = '消费明细表'
        Font.Charset = GB2312_CHARSET
        Font.Height = -21
        Font.Name = '宋体'
        Font.Style = [fsBold]
      end
      object qlbOrderIDCaption: TReportLabel
        Left = 0
        Top = 36
        Width = 64
        Height = 16
        Caption = '结账单号：'
      end
      object qlbOrderID: TReportLabel
        Left = 64
        Top = 36
        Width = 126
        Height = 16
        Caption = 'qlbOrderID'
      end
      object qlbTableCaption: TReportLabel
        Left = 196
        Top = 36
        Width = 64
        Height = 16
        Caption = '结账餐台：'
      end
      object qlbCheckOutTableID: TReportLabel
        Left = 260
        Top = 36
        Width = 90
        Height = 16
        Caption = 'qlbCheckOutTableID'
      end
      object qlbSumCaption: TReportLabel
        Left = 356
        Top = 36
        Width = 64
        Height = 16
        Caption = '消费金额：'
      end
      object SUMTotalPrice: TReportLabel
        Left = 420
        Top = 36
        Width = 80
        Height = 16
        Caption = '0.00'
      end
      object qlbCountCaption: TReportLabel
        Left = 506
        Top = 36
        Width = 64
        Height = 16
        Caption = '消费数量：'
      end
      object SumMenuNum: TReportLabel
        Left = 570
        Top = 36
        Width = 80
        Height = 16
        Caption = '0.00'
      end
      object qlbHeadSubTableName6: TReportLabel
        Left = 0
        Top = 62
        Width = 70
        Height = 16
        Alignment = taLeftJustify
        Caption = '餐台号'
      end
      object qlbHeadTypeName: TReportLabel
        Left = 74
        Top = 62
        Width = 80
        Height = 16
        Alignment = taLeftJustify
        Caption = '类    别'
      end
      object qlbHeadMenuName: TReportLabel
        Left = 158
        Top = 62
        Width = 170
        Height = 16
        Alignment = taLeftJustify
        Caption = '项目名称'
      end
      object qlbHeadPrice: TReportLabel
        Left = 332
        Top = 62
        Width = 70
        Height = 16
        Alignment = taRightJustify
        Caption = '单    价'
      end
      object qlbHeadMenuNum: TReportLabel
        Left = 406
        Top = 62
        Width = 60
        Height = 16
        Alignment = taRightJustify
        Caption = '数  量'
      end
      object qlbHeadMenuUnit: TReportLabel
        Left = 474
        Top = 62
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        Caption = '单  位'
      end
      object qlbHeadDiscount: TReportLabel
        Left = 528
        Top = 62
        Width = 56
        Height = 16
        Alignment = taRightJustify
        Caption = '折  扣'
      end
      object qlbHeadARTotal: TReportLabel
        Left = 590
        Top = 62
        Width = 90
        Height = 16
        Alignment = taRightJustify
        Caption = '金    额'
      end
      object shHeadLine: TReportShape
        Left = 0
        Top = 78
        Width = 680
        Height = 4
        Shape = rsHorLine
      end
    end
    inherited DetailBand1: TReportBand
      object qdtSubTableName6: TReportDBText
        Left = 0
        Top = 2
        Width = 70
        Height = 16
        Alignment = taLeftJustify
        DataSet = asOrderListFind
        DataField = 'SubTableName6'
      end
      object qdtTypeName: TReportDBText
        Left = 74
        Top = 2
        Width = 80
        Height = 16
        Alignment = taLeftJustify
        DataSet = asOrderListFind
        DataField = 'TypeName'
      end
      object qdtMenuName: TReportDBText
        Left = 158
        Top = 2
        Width = 170
        Height = 16
        Alignment = taLeftJustify
        DataSet = asOrderListFind
        DataField = 'MenuName'
      end
      object qdtPrice: TReportDBText
        Left = 332
        Top = 2
        Width = 70
        Height = 16
        Alignment = taRightJustify
        DataSet = asOrderListFind
        DataField = 'Price'
        Mask = '0.00'
      end
      object qdtMenuNum: TReportDBText
        Left = 406
        Top = 2
        Width = 60
        Height = 16
        Alignment = taRightJustify
        DataSet = asOrderListFind
        DataField = 'MenuNum'
        Mask = '0.00'
      end
      object qdtMenuUnit: TReportDBText
        Left = 474
        Top = 2
        Width = 50
        Height = 16
        Alignment = taLeftJustify
        DataSet = asOrderListFind
        DataField = 'MenuUnit'
      end
      object qdtDiscount: TReportDBText
        Left = 528
        Top = 2
        Width = 56
        Height = 16
        Alignment = taRightJustify
        DataSet = asOrderListFind
        DataField = 'Discount'
        Mask = '0.00'
      end
      object qdtARTotal: TReportDBText
        Left = 590
        Top = 2
        Width = 90
        Height = 16
        Alignment = taRightJustify
        DataSet = asOrderListFind
        DataField = 'ARTotal'
        Mask = '0.00'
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
        Width = 680
        Height = 4
        Shape = rsHorLine
      end
      object qlbSumCaption1: TReportLabel
        Left = 330
        Top = 8
        Width = 64
        Height = 16
        Caption = '合计金额：'
      end
      object SUMTotalPrice1: TReportLabel
        Left = 394
        Top = 8
        Width = 90
        Height = 16
        Caption = '0.00'
      end
      object qlbCountCaption1: TReportLabel
        Left = 500
        Top = 8
        Width = 64
        Height = 16
        Caption = '合计数量：'
      end
      object SumMenuNum1: TReportLabel
        Left = 564
        Top = 8
        Width = 80
        Height = 16
        Caption = '0.00'
      end
    end
  end
  object asOrderListFind: TADOQuery
    SQL.Strings = (
      'Select  Discount, MenuName, MenuNum, LineAmount(MenuNum,ExitNum,Price,Discount) as ARTotal,MenuUnit, Price, SubTableName6,TypeName  from OrderList Order By SortID')
    Left = 24
    Top = 520
  end
end
