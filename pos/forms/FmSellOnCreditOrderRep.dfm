inherited SellOnCreditOrderRep: TSellOnCreditOrderRep
  Caption = '消费明细报表'
  inherited dcQP: TReport
    inherited PageHeaderBand1: TReportBand
      Height = 124
      inherited qrTitle: TReportLabel
        Caption = '挂账消费明细表'
      end
      inherited qlbHeadSubTableName6: TReportLabel
        Top = 102
      end
      inherited qlbHeadTypeName: TReportLabel
        Top = 102
      end
      inherited qlbHeadMenuName: TReportLabel
        Top = 102
      end
      inherited qlbHeadPrice: TReportLabel
        Top = 102
      end
      inherited qlbHeadMenuNum: TReportLabel
        Top = 102
      end
      inherited qlbHeadMenuUnit: TReportLabel
        Top = 102
      end
      inherited qlbHeadDiscount: TReportLabel
        Top = 102
      end
      inherited qlbHeadARTotal: TReportLabel
        Top = 102
      end
      inherited shHeadLine: TReportShape
        Top = 118
      end
      object qlbIsMemberCaption: TReportLabel
        Left = 0
        Top = 56
        Width = 64
        Height = 16
        Caption = '会员订单：'
      end
      object qlbIsMemberOrder: TReportLabel
        Left = 64
        Top = 56
        Width = 110
        Height = 16
        Caption = ''
      end
      object qlbCOEMPCaption: TReportLabel
        Left = 180
        Top = 56
        Width = 64
        Height = 16
        Caption = '结账人员：'
      end
      object qlbCOEMPName: TReportLabel
        Left = 244
        Top = 56
        Width = 90
        Height = 16
        Caption = ''
      end
      object qlbEMPCaption: TReportLabel
        Left = 340
        Top = 56
        Width = 64
        Height = 16
        Caption = '服 务 员：'
      end
      object qlbEMPName: TReportLabel
        Left = 404
        Top = 56
        Width = 230
        Height = 16
        Caption = ''
      end
      object qlbCustomCaption: TReportLabel
        Left = 0
        Top = 76
        Width = 64
        Height = 16
        Caption = '顾客信息：'
      end
      object qlbCustomInfo: TReportLabel
        Left = 64
        Top = 76
        Width = 110
        Height = 16
        Caption = ''
      end
      object qlbCustomMobCaption: TReportLabel
        Left = 180
        Top = 76
        Width = 64
        Height = 16
        Caption = '联系电话：'
      end
      object qlbCustomMob: TReportLabel
        Left = 244
        Top = 76
        Width = 220
        Height = 16
        Caption = ''
      end
      object qlbOtherInfo: TReportLabel
        Left = 470
        Top = 76
        Width = 210
        Height = 16
        Caption = ''
      end
    end
  end
end
