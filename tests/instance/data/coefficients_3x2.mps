NAME          THREEBYTWO
ROWS
 N  COST
 L  CAP
 G  DEMAND
COLUMNS
    X         COST         1.0   CAP          2.0
    X         DEMAND       1.0
    Y         COST         3.0   CAP          1.0
    Y         DEMAND       1.0
    Z         CAP          4.0
RHS
    RHS       CAP          10.0  DEMAND       2.0
ENDATA
