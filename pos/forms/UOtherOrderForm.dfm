inherited OtherOrderForm: TOtherOrderForm
  Caption = '商品外卖'
  inherited suBaseForm: TsuiForm
    Caption = '商品外卖'
    inherited gbOrder: TGroupBox
      Width = 784
      inherited lbHelp: TLabel
        Width = 560
        Caption = '帮助：F3-增加商品；F5-结账；Del-删除商品；F4-取消退出，F7-开钱箱。-定位数量'
      end
    end
    inherited plProjectList: TPanel
      Width = 784
    end
    inherited gbList: TGroupBox
      Width = 784
      inherited dbgOrderList: TwwDBGrid
        Width = 768
        Selected.Strings = (
          'MenuName'#9'18'#9'项目名称'#9'F'
          'Price'#9'7'#9'单价'#9'F'
          'Discount'#9'8'#9'打折'#9'F'
          'MenuNum'#9'6'#9'数量'#9'F'
          'MenuUnit'#9'4'#9'单位'#9'F'
          'ARTotal'#9'8'#9'金额'#9'F'
          'EMPName'#9'8'#9'记账人'#9'F'
          'OrderTime'#9'18'#9'点菜时间'#9'F'
          'MenuMemo'#9'12'#9'菜品备注'#9'F')
      end
      inherited etOrderMeno: TsuiEdit
        Width = 260
        MaxLength = 30
        Text = 'Harvo系统开单'
      end
      inherited cbFinishPrinter: TsuiCheckBox
        Visible = False
      end
    end
    inherited gbCustomer: TGroupBox
      Visible = False
    end
    inherited btPrint: TsuiButton
      Visible = False
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '消费结账'
      ShortCut = 117
    end
  end
end
