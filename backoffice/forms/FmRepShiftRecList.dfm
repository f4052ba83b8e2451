inherited RepShiftRecListForm: TRepShiftRecListForm
  Caption = '交班明细表'
  inherited dcQP: TReport
    inherited PageHeaderBand1: TReportBand
      Height = 84
      object qrTitle: TReportLabel
        Left = 0
        Top = 4
        Width = 716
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
        Width = 114
        Height = 16
        Alignment = taLeftJustify
        Caption = '接班时间'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadFrontID: TReportLabel
        Left = 114
        Top = 62
        Width = 22
        Height = 16
        Alignment = taLeftJustify
        Caption = '机号'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadEMPName_Next: TReportLabel
        Left = 138
        Top = 62
        Width = 45
        Height = 16
        Alignment = taLeftJustify
        Caption = '接班员工'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadBusinessSum: TReportLabel
        Left = 184
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '营业总金额'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadShiftSum: TReportLabel
        Left = 243
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '交接金额'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadBusinessSumUp: TReportLabel
        Left = 302
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '上交营业款'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadBusinessSumDown: TReportLabel
        Left = 361
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '下放营业款'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadCheckAccount: TReportLabel
        Left = 420
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '签单金额'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadOnCredit: TReportLabel
        Left = 479
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '挂账金额'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadStoreMoney: TReportLabel
        Left = 538
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '会员充值'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadRefundment: TReportLabel
        Left = 597
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '会员退款'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qlbHeadMemberCardInCome: TReportLabel
        Left = 656
        Top = 62
        Width = 58
        Height = 16
        Alignment = taRightJustify
        Caption = '会员消费'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object shHeadLine: TReportShape
        Left = 0
        Top = 80
        Width = 716
        Height = 4
        Shape = rsHorLine
      end
    end
    inherited DetailBand1: TReportBand
      object qdtShiftTime: TReportDBText
        Left = 0
        Top = 2
        Width = 114
        Height = 16
        Alignment = taLeftJustify
        DataField = 'ShiftTime'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtFrontID: TReportDBText
        Left = 114
        Top = 2
        Width = 22
        Height = 16
        Alignment = taLeftJustify
        DataField = 'FrontID'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtEMPName_Next: TReportDBText
        Left = 138
        Top = 2
        Width = 45
        Height = 16
        Alignment = taLeftJustify
        DataField = 'EMPName_Next'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtBusinessSum: TReportDBText
        Left = 184
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'BusinessSum'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtShiftSum: TReportDBText
        Left = 243
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'ShiftSum'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtBusinessSumUp: TReportDBText
        Left = 302
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'BusinessSumUp'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtBusinessSumDown: TReportDBText
        Left = 361
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'BusinessSumDown'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtCheckAccount: TReportDBText
        Left = 420
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'CheckAccount'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtOnCredit: TReportDBText
        Left = 479
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'OnCredit'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtStoreMoney: TReportDBText
        Left = 538
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'StoreMoney'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtRefundment: TReportDBText
        Left = 597
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'Refundment'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
      object qdtMemberCardInCome: TReportDBText
        Left = 656
        Top = 2
        Width = 58
        Height = 16
        Alignment = taRightJustify
        DataField = 'MemberCardInCome'
        Mask = '0.00'
        Font.Charset = GB2312_CHARSET
        Font.Height = -11
        Font.Name = '宋体'
      end
    end
  end
end
