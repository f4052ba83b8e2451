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
      object dbgTempOrderAppend: TDBGrid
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
        Columns = <
          item
            FieldName = 'OrderID'
            Title.Caption = '订单编号'
            Width = 110
          end
          item
            FieldName = 'COEMPName'
            Title.Caption = '开单人员'
            Width = 80
          end
          item
            FieldName = 'COEMPID'
            Title.Caption = '人员编号'
            Width = 70
          end
          item
            FieldName = 'BeginDatetime'
            Title.Caption = '开单时间'
            Width = 140
          end
          item
            FieldName = 'OrderState'
            Title.Caption = '订单状态'
            Width = 70
          end>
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
      object dbgOrderList: TDBGrid
        Left = 8
        Top = 20
        Width = 688
        Height = 208
        Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection]
        ReadOnly = True
        TabOrder = 0
        TabStop = False
        Columns = <
          item
            FieldName = 'TypeName'
            Title.Caption = '类别'
            Width = 60
          end
          item
            FieldName = 'MenuID'
            Title.Caption = '商品编码'
            Width = 60
          end
          item
            FieldName = 'MenuName'
            Title.Caption = '商品名称'
            Width = 110
          end
          item
            FieldName = 'Price'
            Title.Caption = '单价'
            Width = 50
          end
          item
            FieldName = 'Discount'
            Title.Caption = '打折'
            Width = 56
          end
          item
            FieldName = 'MenuNum'
            Title.Caption = '数量'
            Width = 40
          end
          item
            FieldName = 'MenuUnit'
            Title.Caption = '单位'
            Width = 36
          end
          item
            FieldName = 'ARTotal'
            Title.Caption = '金额'
            Width = 56
          end
          item
            FieldName = 'MenuMemo'
            Title.Caption = '备注信息'
            Width = 90
          end
          item
            FieldName = 'OrderTime'
            Title.Caption = '消费时间'
            Width = 130
          end>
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
