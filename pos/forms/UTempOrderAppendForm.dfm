inherited TempOrderAppendForm: TTempOrderAppendForm
  Caption = '提取暂挂单'
  ClientHeight = 520
  ClientWidth = 720
  inherited suBaseForm: TsuiForm
    Width = 720
    Height = 520
    Caption = '提取暂挂单'
    object plTop: TPanel
      Left = 8
      Top = 32
      Width = 704
      Height = 40
      BevelOuter = bvNone
      Caption = ''
      ParentColor = True
      TabOrder = 0
      object Label1: TLabel
        Left = 8
        Top = 14
        Width = 96
        Height = 12
        Caption = '暂挂单据号[F1]'
        Transparent = True
      end
      object etTempAppendOrderID: TsuiEdit
        Left = 108
        Top = 10
        Width = 200
        Height = 20
        MaxLength = 16
        TabOrder = 0
        UIStyle = WinXP
        OnChange = etTempAppendOrderIDChange
        OnKeyDown = etTempAppendOrderIDKeyDown
      end
      object btOK: TsuiButton
        Left = 520
        Top = 7
        Width = 84
        Height = 27
        Action = atOK
        Caption = '取单[F5]'
        TabOrder = 1
        TabStop = False
        UIStyle = WinXP
      end
      object btDelete: TsuiButton
        Left = 612
        Top = 7
        Width = 84
        Height = 27
        Action = atDelete
        Caption = '删除[Del]'
        TabOrder = 2
        TabStop = False
        UIStyle = WinXP
      end
    end
    object gbHeld: TsuiGroupBox
      Left = 8
      Top = 76
      Width = 704
      Height = 190
      Caption = '暂挂账单'
      TabOrder = 1
      UIStyle = WinXP
      object dbgTempOrderAppend: TwwDBGrid
        Left = 8
        Top = 20
        Width = 688
        Height = 162
        Hint = '双击调用持单账单！'
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection]
        ReadOnly = True
        ShowHint = True
        TabOrder = 0
        OnDblClick = dbgTempOrderAppendDblClick
        OnKeyDown = dbgTempOrderAppendKeyDown
        UseTFields = False
        Selected.Strings = (
          'OrderID'#9'15'#9'订单编号'#9'F'
          'COEMPName'#9'11'#9'开单人员'#9'F'
          'COEMPID'#9'9'#9'人员编号'#9'F'
          'BeginDatetime'#9'19'#9'开单时间'#9'F'
          'OrderState'#9'9'#9'订单状态'#9'F'
          'FrontID'#9'4'#9'机号'#9'F')
      end
    end
    object gbLines: TsuiGroupBox
      Left = 8
      Top = 272
      Width = 704
      Height = 236
      Caption = '账单明细'
      TabOrder = 2
      UIStyle = WinXP
      object dbgOrderList: TwwDBGrid
        Left = 8
        Top = 20
        Width = 688
        Height = 208
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection]
        ReadOnly = True
        TabOrder = 0
        TabStop = False
        UseTFields = False
        Selected.Strings = (
          'TypeName'#9'6'#9'类别'#9'F'
          'MenuID'#9'8'#9'商品编码'#9'F'
          'MenuName'#9'12'#9'商品名称'#9'F'
          'Price'#9'7'#9'单价'#9'F'
          'Discount'#9'7'#9'打折'#9'F'
          'MenuNum'#9'5'#9'数量'#9'F'
          'MenuUnit'#9'4'#9'单位'#9'F'
          'ARTotal'#9'7'#9'金额'#9'F'
          'MenuMemo'#9'9'#9'备注信息'#9'F'
          'OrderTime'#9'19'#9'消费时间'#9'F')
      end
    end
  end
  inherited AList: TActionList
    inherited atOK: TAction
      Caption = '取单[F5]'
      OnExecute = atOKExecute
    end
    object atDelete: TAction
      Caption = '删除[Del]'
      ShortCut = 46
      OnExecute = atDeleteExecute
    end
  end
end
