object MenuTypeListFrame: TMenuTypeListFrame
  Left = 0
  Top = 0
  Width = 160
  Height = 24
  TabOrder = 0
  object cbMenuTypeList: TsuiComboBox
    Left = 0
    Top = 0
    Width = 160
    Height = 20
    Style = csDropDownList
    ItemHeight = 12
    TabOrder = 0
    UIStyle = WinXP
    OnChange = cbMenuTypeListChange
  end
end
