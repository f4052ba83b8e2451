inherited RepShiftRecListForm: TRepShiftRecListForm
  Caption = '交班明细表'
  inherited dcQP: TReport
    inherited PageHeaderBand1: TReportBand
      Height = 84
      object qrTitle: TReportLabel
        Left = 0
        Top = 4
        Width = 780
        Height = 28
        Alignment = taCenter
        Caption = '交班明细表'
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
        Width = 220
        Height = 16
        Caption = ''
      end
      object qlbHeadShiftTime: TReportLabel
        Left = 0
        Top = 62
        Width = 118
        Height = 16
        Alignment = taLeftJustify
        Caption = '接班时间'
      end
      object qlbHeadEMPName_Next: TReportLabel
        Left = 122
        Top = 62
        Width = 54
        Height = 16
        Alignment = taLeftJustify
        Caption = '接班员工'
      end
      object qlbHeadBusinessSum: TReportLabel
        Left = 180
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '营业总金额'
      end
      object qlbHeadShiftSum: TReportLabel
        Left = 246
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '交接金额'
      end
      object qlbHeadBusinessSumUp: TReportLabel
        Left = 312
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '上交营业款'
      end
      object qlbHeadBusinessSumDown: TReportLabel
        Left = 378
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '下放营业款'
      end
      object qlbHeadCheckAccount: TReportLabel
        Left = 444
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '签单金额'
      end
      object qlbHeadOnCredit: TReportLabel
        Left = 510
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '挂账金额'
      end
      object qlbHeadStoreMoney: TReportLabel
        Left = 576
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '会员充值'
      end
      object qlbHeadRefundment: TReportLabel
        Left = 642
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '会员退款'
      end
      object qlbHeadMemberCardInCome: TReportLabel
        Left = 708
        Top = 62
        Width = 62
        Height = 16
        Alignment = taRightJustify
        Caption = '会员消费'
      end
      object shHeadLine: TReportShape
        Left = 0
        Top = 80
        Width = 774
        Height = 4
        Shape = rsHorLine
      end
    end
    inherited DetailBand1: TReportBand
      object qdtShiftTime: TReportDBText
        Left = 0
        Top = 2
        Width = 118
        Height = 16
        Alignment = taLeftJustify
        DataField = 'ShiftTime'
      end
      object qdtEMPName_Next: TReportDBText
        Left = 122
        Top = 2
        Width = 54
        Height = 16
        Alignment = taLeftJustify
        DataField = 'EMPName_Next'
      end
      object qdtBusinessSum: TReportDBText
        Left = 180
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'BusinessSum'
        Mask = '0.00'
      end
      object qdtShiftSum: TReportDBText
        Left = 246
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'ShiftSum'
        Mask = '0.00'
      end
      object qdtBusinessSumUp: TReportDBText
        Left = 312
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'BusinessSumUp'
        Mask = '0.00'
      end
      object qdtBusinessSumDown: TReportDBText
        Left = 378
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'BusinessSumDown'
        Mask = '0.00'
      end
      object qdtCheckAccount: TReportDBText
        Left = 444
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'CheckAccount'
        Mask = '0.00'
      end
      object qdtOnCredit: TReportDBText
        Left = 510
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'OnCredit'
        Mask = '0.00'
      end
      object qdtStoreMoney: TReportDBText
        Left = 576
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'StoreMoney'
        Mask = '0.00'
      end
      object qdtRefundment: TReportDBText
        Left = 642
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'Refundment'
        Mask = '0.00'
      end
      object qdtMemberCardInCome: TReportDBText
        Left = 708
        Top = 2
        Width = 62
        Height = 16
        Alignment = taRightJustify
        DataField = 'MemberCardInCome'
        Mask = '0.00'
      end
    end
  end
end
