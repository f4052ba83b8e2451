object BenchForm: TBenchForm
  Left = 10
  Top = 10
  Caption = 'Bench'
  ClientHeight = 500
  ClientWidth = 640
  KeyPreview = True
  OnCreate = FormCreate
  object pnl0: TBenchPanel
    Left = 0
    Top = 0
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 0
    object edt0_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 0 0'
    end
    object btn0_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 0 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt0_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 0 2'
    end
    object btn0_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 0 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl1: TBenchPanel
    Left = 0
    Top = 48
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 1
    object edt1_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 1 0'
    end
    object btn1_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 1 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt1_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 1 2'
    end
    object btn1_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 1 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl2: TBenchPanel
    Left = 0
    Top = 96
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 2
    object edt2_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 2 0'
    end
    object btn2_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 2 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt2_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 2 2'
    end
    object btn2_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 2 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl3: TBenchPanel
    Left = 0
    Top = 144
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 3
    object edt3_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 3 0'
    end
    object btn3_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 3 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt3_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 3 2'
    end
    object btn3_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 3 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl4: TBenchPanel
    Left = 0
    Top = 192
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 4
    object edt4_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 4 0'
    end
    object btn4_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 4 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt4_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 4 2'
    end
    object btn4_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 4 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl5: TBenchPanel
    Left = 0
    Top = 240
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 5
    object edt5_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 5 0'
    end
    object btn5_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 5 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt5_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 5 2'
    end
    object btn5_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 5 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl6: TBenchPanel
    Left = 0
    Top = 288
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 6
    object edt6_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 6 0'
    end
    object btn6_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 6 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt6_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 6 2'
    end
    object btn6_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 6 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl7: TBenchPanel
    Left = 0
    Top = 336
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 7
    object edt7_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 7 0'
    end
    object btn7_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 7 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt7_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 7 2'
    end
    object btn7_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 7 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl8: TBenchPanel
    Left = 0
    Top = 384
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 8
    object edt8_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 8 0'
    end
    object btn8_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 8 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt8_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 8 2'
    end
    object btn8_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 8 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
  object pnl9: TBenchPanel
    Left = 0
    Top = 432
    Width = 640
    Height = 48
    Align = alTop
    TabOrder = 9
    object edt9_0: TBenchEdit
      Left = 8
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 0
      Text = 'text 9 0'
    end
    object btn9_1: TBenchButton
      Left = 158
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 9 1'
      TabOrder = 1
      OnClick = ButtonClick
    end
    object edt9_2: TBenchEdit
      Left = 308
      Top = 12
      Width = 140
      Height = 21
      TabOrder = 2
      Text = 'text 9 2'
    end
    object btn9_3: TBenchButton
      Left = 458
      Top = 12
      Width = 75
      Height = 25
      Caption = 'Button 9 3'
      TabOrder = 3
      OnClick = ButtonClick
    end
  end
end
