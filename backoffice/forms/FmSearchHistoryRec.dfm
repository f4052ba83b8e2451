inherited SearchHistoryRecForm: TSearchHistoryRecForm
  Caption = '历史明细查询'
  inherited suBaseForm: TsuiForm
    Caption = '历史明细查询'
    object lbTableID: TLabel
      Left = 12
      Top = 74
      Width = 60
      Height = 12
      Caption = '餐台号：'
    end
    object etTableID: TsuiEdit
      Left = 76
      Top = 70
      Width = 120
      Height = 20
      TabOrder = 3
      UIStyle = WinXP
    end
    inherited dgTableOrderList: TDBGrid
        Columns = <
          item
            FieldName = 'SubTableName6'
            Title.Caption = '餐台号'
            Width = 70
          end
          item
            FieldName = 'TypeName'
            Title.Caption = '类别名称'
            Width = 70
          end
          item
            FieldName = 'MenuID'
            Title.Caption = '商品编码'
            Width = 70
          end
          item
            FieldName = 'MenuName'
            Title.Caption = '商品名称'
            Width = 150
          end
          item
            FieldName = 'Price'
            Title.Caption = '单价'
            Width = 60
          end
          item
            FieldName = 'MenuNum'
            Title.Caption = '数量'
            Width = 50
          end
          item
            FieldName = 'MenuUnit'
            Title.Caption = '单位'
            Width = 40
          end
          item
            FieldName = 'Discount'
            Title.Caption = '打折'
            Width = 62
          end
          item
            FieldName = 'ARTotal'
            Title.Caption = '金额'
            Width = 70
          end
          item
            FieldName = 'OrderTime'
            Title.Caption = '消费时间'
            Width = 140
          end>
    end
  end
end
