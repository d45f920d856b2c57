author: JÃ¼rgenÿþ
orientation: Portrait landscape
