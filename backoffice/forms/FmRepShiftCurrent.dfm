inherited RepShiftCurrentForm: TRepShiftCurrentForm
  Caption = '当前交班信息'
  inherited dcQP: TReport
    inherited PageHeaderBand1: TReportBand
      Height = 84
      object qrTitle: TReportLabel
        Left = 0
        Top = 4
        Width = 716
        Height = 28
        Alignment = taCenter
        Caption = '当前交班信息'
        Font.Charset = GB2312_CHARSET
        Font.Height = -20
        Font.Name = '宋体'
        Font.Style = [fsBold]
      end
      object qlbShiftEMPCaption: TReportLabel
        Left = 0
        Top = 40
        Width = 64
        Height = 16
        Caption = '交班员工：'
      end
      object qlbShiftEMPName: TReportLabel
        Left = 64
        Top = 40
        Width = 120
        Height = 16
        Caption = ''
      end
      object qlbTimeCaption: TReportLabel
        Left = 200
        Top = 40
        Width = 64
        Height = 16
        Caption = '交班时间：'
      end
      object qlbBeginEndTime: TReportLabel
        Left = 264
        Top = 40
        Width = 300
        Height = 16
        Caption = ''
      end
    end
    inherited DetailBand1: TReportBand
      Height = 338
      object qlbUpShiftSumCaption: TReportLabel
        Left = 200
        Top = 4
        Width = 110
        Height = 16
        Caption = '前班结余：'
      end
      object qlbUpShiftSum: TReportLabel
        Left = 310
        Top = 4
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbCashIncomeCaption: TReportLabel
        Left = 200
        Top = 26
        Width = 110
        Height = 16
        Caption = '现金收入：'
      end
      object qlbCashIncome: TReportLabel
        Left = 310
        Top = 26
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbBookMoneyCaption: TReportLabel
        Left = 200
        Top = 48
        Width = 110
        Height = 16
        Caption = '押金收入：'
      end
      object qlbBookMoney: TReportLabel
        Left = 310
        Top = 48
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbTokenIncomeCaption: TReportLabel
        Left = 200
        Top = 70
        Width = 110
        Height = 16
        Caption = '代金券收入：'
      end
      object qlbTokenIncome: TReportLabel
        Left = 310
        Top = 70
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbCreditCardIncomeCaption: TReportLabel
        Left = 200
        Top = 92
        Width = 110
        Height = 16
        Caption = '信用卡收入：'
      end
      object qlbCreditCardIncome: TReportLabel
        Left = 310
        Top = 92
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbStoreMoneyCaption: TReportLabel
        Left = 200
        Top = 114
        Width = 110
        Height = 16
        Caption = '会员充值收入：'
      end
      object qlbStoreMoney: TReportLabel
        Left = 310
        Top = 114
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbRefundmentCaption: TReportLabel
        Left = 200
        Top = 136
        Width = 110
        Height = 16
        Caption = '支付会员退款：'
      end
      object qlbRefundment: TReportLabel
        Left = 310
        Top = 136
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbMemberCardInComeCaption: TReportLabel
        Left = 200
        Top = 158
        Width = 110
        Height = 16
        Caption = '会员刷卡消费：'
      end
      object qlbMemberCardInCome: TReportLabel
        Left = 310
        Top = 158
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbBusinessSumCaption: TReportLabel
        Left = 200
        Top = 180
        Width = 110
        Height = 16
        Caption = '营业款总额：'
      end
      object qlbBusinessSum: TReportLabel
        Left = 310
        Top = 180
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbCheckAccountCaption: TReportLabel
        Left = 200
        Top = 202
        Width = 110
        Height = 16
        Caption = '签单金额：'
      end
      object qlbCheckAccount: TReportLabel
        Left = 310
        Top = 202
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbOnCreditCaption: TReportLabel
        Left = 200
        Top = 224
        Width = 110
        Height = 16
        Caption = '挂帐金额：'
      end
      object qlbOnCredit: TReportLabel
        Left = 310
        Top = 224
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbBusinessSumUpCaption: TReportLabel
        Left = 200
        Top = 246
        Width = 110
        Height = 16
        Caption = '上交营业款：'
      end
      object qlbBusinessSumUp: TReportLabel
        Left = 310
        Top = 246
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbBusinessSumDownCaption: TReportLabel
        Left = 200
        Top = 268
        Width = 110
        Height = 16
        Caption = '下放营业款：'
      end
      object qlbBusinessSumDown: TReportLabel
        Left = 310
        Top = 268
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbShiftSumCaption: TReportLabel
        Left = 200
        Top = 290
        Width = 110
        Height = 16
        Caption = '交班金额：'
      end
      object qlbShiftSum: TReportLabel
        Left = 310
        Top = 290
        Width = 120
        Height = 16
        Alignment = taRightJustify
        Caption = ''
      end
      object qlbMomeInfoCaption: TReportLabel
        Left = 200
        Top = 312
        Width = 110
        Height = 16
        Caption = '交班备注：'
      end
      object qlbMomeInfo: TReportLabel
        Left = 310
        Top = 312
        Width = 400
        Height = 16
        Caption = ''
      end
    end
  end
end
