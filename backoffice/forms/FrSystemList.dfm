object SystemListFrame: TSystemListFrame
  Left = 0
  Top = 0
  Width = 220
  Height = 300
  Color = 14072485
  ParentColor = False
  TabOrder = 0
  object CNetTree: TfcTreeView
    Left = 0
    Top = 0
    Width = 220
    Height = 300
    Align = alClient
    Images = ImageList1
    Indent = 19
    Options = [tvoExpandButtons3D, tvoShowButtons, tvoShowLines, tvoShowRoot, tvoToolTips]
    TabOrder = 0
    OnDrawText = CNetTreeDrawText
    OnMouseDown = CNetTreeMouseDown
  end
  object ImageList1: TImageList
    Left = 16
    Top = 16
  end
end
